/*
 * Runs the load, show and reload cycle of one AdMob interstitial. The load callback stores the ad
 * and subscribes its events, and the reload method handed over there leads back to
 * LoadInterstitialAd. A failed load ends the cycle until a caller loads again.
 */
#include "ads/admob/interstitial_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "platform/engine/log.h"

namespace freeride {

void InterstitialController::Describe(TypeTable<InterstitialController>& t) {
  t.Field("InterstitalID", &InterstitialController::InterstitalID);
  t.Op("LoadInterstitialAd", &InterstitialController::LoadInterstitialAd)
      .Op("ShowInterstitialAd", &InterstitialController::ShowInterstitialAd);
}

void InterstitialController::LoadInterstitialAd() {
  // From here until a load succeeds no ad is held, so availability reads false and a show request
  // has no effect.
  if (_interstitialAd) {
    _interstitialAd->Destroy();
    _interstitialAd = nullptr;
  }
  Log::Info("Loading the interstitial ad.");
  admob::AdRequest adRequest;
  admob::InterstitialAd::Load(
      InterstitalID, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::InterstitialAd> ad, std::optional<admob::LoadAdError> error) {
        // The component may be destroyed while the request is under way.
        auto* me = self.get();
        if (!me) return;
        if (!ad || error) {
          Log::Error("interstitial ad failed to load an ad with error : {}", error ? error->ToString() : "");
          return;
        }
        Log::Info("Interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
        me->_interstitialAd = ad;
        me->RegisterEventHandlers(ad);
      });
}

void InterstitialController::ShowInterstitialAd() {
  Log::Info("Showing interstitial ad.");
  if (_interstitialAd) _interstitialAd->Show();
}

bool InterstitialController::IsAdmobInterstitialAvailable() {
  // The null test comes first because nothing is held during a load.
  return _interstitialAd && _interstitialAd->CanShowAd();
}

void InterstitialController::RegisterEventHandlers(
    const std::shared_ptr<admob::InterstitialAd>& interstitialAd) {
  // Subscribed per ad object, so this has to run again for each loaded ad.
  SubscribeAdEvents(interstitialAd, Ref(this),
                    {.name = "Interstitial ad",
                     .adUnit = &InterstitialController::InterstitalID,
                     .reload = &InterstitialController::LoadInterstitialAd});
}

}  // namespace freeride
