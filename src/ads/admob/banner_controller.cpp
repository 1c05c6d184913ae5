/*
 * Manages one AdMob banner view and switches the game's own banner bar together with it. LoadAd
 * creates the view if there is none, attaches the events and then requests an ad. Showing and
 * hiding act on an existing view only, so before the first LoadAd they change neither the view nor
 * the bar.
 */
#include "ads/admob/banner_controller.h"

#include "ads/admob/admob_controller_support.h"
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
  // The old view is destroyed before the pointer is overwritten, as afterwards this class has no
  // handle to it.
  if (_bannerView) DestroyAd();
  _bannerView = std::make_shared<admob::BannerView>(BannerId, admob::kBannerSize, admob::AdPosition::Top);
}

void bannerController::DestroyAd() {
  DestroyBannerView(_bannerView);
}

void bannerController::LoadAd() {
  if (!_bannerView) CreateBannerView();
  // Handlers go on before the request so that its outcome cannot arrive unheard.
  ListenToAdEvents();
  admob::AdRequest adRequest;
  Log::Info("Loading banner ad.");
  _bannerView->LoadAd(adRequest);
}

void bannerController::ListenToAdEvents() {
  if (!_bannerView) return;
  // The flags are passed as member pointers for the shared subscription code to set; no reload
  // method is given.
  SubscribeAdEvents(_bannerView, Ref(this),
                    {.name = "Banner view",
                     .adUnit = &bannerController::BannerId,
                     .loadedFlag = &bannerController::bannerAvailable,
                     .openedFlag = &bannerController::bannerShowing});
}

void bannerController::ShowBanner() {
  if (!_bannerView) return;
  Log::Info("Show banner view.");
  _bannerView->Show();
  if (auto* m = AdsManagerWrapper::Instance())
    if (auto* bar = m->BannerBar.get()) bar->SetActive(true);
}

void bannerController::HideBanner() {
  if (!_bannerView) return;
  Log::Info("Hide banner view.");
  _bannerView->Hide();
  if (auto* m = AdsManagerWrapper::Instance())
    if (auto* bar = m->BannerBar.get()) bar->SetActive(false);
}

}  // namespace freeride
