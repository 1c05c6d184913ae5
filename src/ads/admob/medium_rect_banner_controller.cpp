#include "ads/admob/medium_rect_banner_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "platform/engine/log.h"

namespace freeride {

void MediumRectBannerController::Describe(TypeTable<MediumRectBannerController>& t) {
  t.Field("MRecId", &MediumRectBannerController::MRecId);
  t.Op("LoadAd", &MediumRectBannerController::LoadAd)
      .Op("DestroyAd", &MediumRectBannerController::DestroyAd)
      .Op("ShowMRec", &MediumRectBannerController::ShowMRec)
      .Op("HideMRec", &MediumRectBannerController::HideMRec);
}

void MediumRectBannerController::CreateBannerView() {
  Log::Info("Creating banner view");
  if (_bannerView) DestroyAd();
  _bannerView =
      std::make_shared<admob::BannerView>(MRecId, admob::kMediumRectangleSize, admob::AdPosition::BottomLeft);
}

void MediumRectBannerController::DestroyAd() {
  DestroyBannerView(_bannerView);
}

void MediumRectBannerController::LoadAd() {
  if (!_bannerView) CreateBannerView();
  ListenToAdEvents();
  admob::AdRequest adRequest;
  Log::Info("Loading MRec ad.");
  _bannerView->LoadAd(adRequest);
}

void MediumRectBannerController::ListenToAdEvents() {
  if (!_bannerView) return;
  Ref<MediumRectBannerController> self(this);
  auto& view = *_bannerView;
  view.OnBannerAdLoaded += [self, weak = std::weak_ptr<admob::BannerView>(_bannerView)] {
    if (!self) return;
    auto v = weak.lock();
    Log::Info("Banner view loaded an ad with response : {}", v ? v->GetResponseInfo().ToString() : "");
  };
  view.OnBannerAdLoadFailed += [self](const admob::LoadAdError& error) {
    if (self) Log::Error("Banner view failed to load an ad with error : {}", error.ToString());
  };
  view.OnAdPaid += [self](const admob::AdValue& adValue) {
    auto* me = self.get();
    if (!me) return;
    GuardAdValue([&] {
      Log::Info("Banner view paid {0} {1}.", adValue.Value, adValue.CurrencyCode);
      RequireAdmobManager().SendAppsflyerRevenueEvent(&adValue, me->MRecId);
    });
  };
  view.OnAdImpressionRecorded += [self] {
    if (self) Log::Info("Banner view recorded an impression.");
  };
  view.OnAdClicked += [self] {
    if (self) Log::Info("Banner view was clicked.");
  };
  view.OnAdFullScreenContentOpened += [self] {
    if (self) Log::Info("Banner view full screen content opened.");
  };
  view.OnAdFullScreenContentClosed += [self] {
    if (self) Log::Info("Banner view full screen content closed.");
  };
}

void MediumRectBannerController::ShowMRec() {
  if (!_bannerView) {
    LoadAd();
    return;
  }
  Log::Info("Admob React Banner");
  _bannerView->Show();
}

void MediumRectBannerController::HideMRec() {
  if (!_bannerView) return;
  Log::Info("Hide banner view.");
  _bannerView->Hide();
}

}  // namespace freeride
