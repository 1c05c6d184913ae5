#include "ads/admob/banner_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/engine/log.h"

namespace freeride {

void bannerController::Describe(TypeTable<bannerController>& t) {
  t.Field("BannerId", &bannerController::BannerId);
  t.Op("LoadAd", &bannerController::LoadAd)
      .Op("DestroyAd", &bannerController::DestroyAd)
      .Op("ShowBanner", &bannerController::ShowBanner)
      .Op("HideBanner", &bannerController::HideBanner);
}

void bannerController::CreateBannerView() {
  Log::Info("Creating banner view");
  if (_bannerView) DestroyAd();
  _bannerView = std::make_shared<admob::BannerView>(BannerId, admob::kBannerSize, admob::AdPosition::Top);
}

void bannerController::DestroyAd() {
  DestroyBannerView(_bannerView);
}

void bannerController::LoadAd() {
  if (!_bannerView) CreateBannerView();
  ListenToAdEvents();
  admob::AdRequest adRequest;
  Log::Info("Loading banner ad.");
  _bannerView->LoadAd(adRequest);
}

void bannerController::ListenToAdEvents() {
  if (!_bannerView) return;
  Ref<bannerController> self(this);
  auto& view = *_bannerView;
  view.OnBannerAdLoaded += [self, weak = std::weak_ptr<admob::BannerView>(_bannerView)] {
    auto* me = self.get();
    if (!me) return;
    auto v = weak.lock();
    Log::Info("Banner view loaded an ad with response : {}", v ? v->GetResponseInfo().ToString() : "");
    me->bannerAvailable = true;
  };
  view.OnBannerAdLoadFailed += [self](const admob::LoadAdError& error) {
    if (self) Log::Error("Banner view failed to load an ad with error : {}", error.ToString());
  };
  view.OnAdPaid += [self](const admob::AdValue& adValue) {
    auto* me = self.get();
    if (!me) return;
    GuardAdValue([&] {
      Log::Info("Banner view paid {0} {1}.", adValue.Value, adValue.CurrencyCode);
      RequireAdmobManager().SendAppsflyerRevenueEvent(&adValue, me->BannerId);
    });
  };
  view.OnAdImpressionRecorded += [self] {
    if (self) Log::Info("Banner view recorded an impression.");
  };
  view.OnAdClicked += [self] {
    if (self) Log::Info("Banner view was clicked.");
  };
  view.OnAdFullScreenContentOpened += [self] {
    auto* me = self.get();
    if (!me) return;
    me->bannerShowing = true;
    Log::Info("Banner view full screen content opened.");
  };
  view.OnAdFullScreenContentClosed += [self] {
    if (self) Log::Info("Banner view full screen content closed.");
  };
}

void bannerController::ShowBanner() {
  if (!_bannerView) return;
  Log::Info("Show banner view.");
  _bannerView->Show();
  if (auto* m = AdsManagerWrapper::Instance().get())
    if (auto* bar = m->BannerBar.get()) bar->SetActive(true);
}

void bannerController::HideBanner() {
  if (!_bannerView) return;
  Log::Info("Hide banner view.");
  _bannerView->Hide();
  if (auto* m = AdsManagerWrapper::Instance().get())
    if (auto* bar = m->BannerBar.get()) bar->SetActive(false);
}

}  // namespace freeride
