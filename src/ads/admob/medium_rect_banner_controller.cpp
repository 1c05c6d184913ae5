/*
 * Manages one AdMob medium rectangle view, created on demand. LoadAd makes the view if needed,
 * subscribes its events and sends the request, while ShowMRec falls back to LoadAd when there is
 * no view. HideMRec keeps the view, so a later show needs no new load.
 */
#include "ads/admob/medium_rect_banner_controller.h"

#include "ads/admob/admob_controller_support.h"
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
  // Destroyed first, because the assignment below replaces this class's only handle to the old
  // view.
  if (_bannerView) DestroyAd();
  _bannerView =
      std::make_shared<admob::BannerView>(MRecId, admob::kMediumRectangleSize, admob::AdPosition::BottomLeft);
}

void MediumRectBannerController::DestroyAd() {
  DestroyBannerView(_bannerView);
}

void MediumRectBannerController::LoadAd() {
  if (!_bannerView) CreateBannerView();
  // Subscribing before the request keeps an early result from being missed.
  ListenToAdEvents();
  admob::AdRequest adRequest;
  Log::Info("Loading MRec ad.");
  _bannerView->LoadAd(adRequest);
}

void MediumRectBannerController::ListenToAdEvents() {
  if (!_bannerView) return;
  SubscribeAdEvents(_bannerView, Ref(this),
                    {.name = "Banner view", .adUnit = &MediumRectBannerController::MRecId});
}

void MediumRectBannerController::ShowMRec() {
  // This first call returns without Show; after DestroyAd has cleared the view, the next call
  // takes this path again.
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
