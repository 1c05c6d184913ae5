/*
 * Runs the load, show and reload cycle of one AdMob rewarded interstitial, adding a fixed keyword
 * to its requests. A successful load stores the ad and subscribes its events, with
 * LoadRewardedInterstitialAd passed along as the reload step. The reward callback belongs to a
 * single showing and is not stored in the controller.
 */
#include "ads/admob/rewarded_interstitial_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "platform/engine/log.h"

namespace freeride {

void RewardedInterstitialController::Describe(TypeTable<RewardedInterstitialController>& t) {
  t.Field("RewardedInitID", &RewardedInterstitialController::RewardedInitID);
  t.Op("LoadRewardedInterstitialAd", &RewardedInterstitialController::LoadRewardedInterstitialAd);
}

void RewardedInterstitialController::LoadRewardedInterstitialAd() {
  // Clearing the pointer before the request means a failed load leaves no used ad behind, and
  // availability reads false meanwhile.
  if (_rewardedInterstitialAd) {
    _rewardedInterstitialAd->Destroy();
    _rewardedInterstitialAd = nullptr;
  }
  Log::Info("Loading the rewarded interstitial ad.");
  admob::AdRequest adRequest;
  adRequest.Keywords.push_back(kRequestKeyword);
  admob::RewardedInterstitialAd::Load(
      RewardedInitID, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::RewardedInterstitialAd> ad,
                         std::optional<admob::LoadAdError> error) {
        // The request can outlast the component, so its Ref is checked before any member is
        // touched.
        auto* me = self.get();
        if (!me) return;
        // Success needs both an ad and no error; otherwise the pointer stays null and no new load
        // is started here.
        if (!ad || error) {
          Log::Error("Rewarded interstitial ad failed to load an ad with error : {}",
                     error ? error->ToString() : "");
          return;
        }
        Log::Info("Rewarded interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
        me->_rewardedInterstitialAd = ad;
        me->RegisterEventHandlers(ad);
      });
}

void RewardedInterstitialController::ShowRewardedInterstitialAd(RewardCallback rewardedFuc) {
  // With no ad held the callback is dropped without running, so callers check availability first.
  if (!_rewardedInterstitialAd) return;
  // The callback moves into the SDK's reward handler and may be empty; closing the ad without
  // earning the reward does not run it.
  _rewardedInterstitialAd->Show([rewardedFuc = std::move(rewardedFuc)](const admob::Reward& reward) {
    if (rewardedFuc) rewardedFuc();
    Log::Info("Rewarded interstitial ad rewarded the user. Type: {0}, amount: {1}.", reward.Type,
              reward.Amount);
  });
}

bool RewardedInterstitialController::IsAdmobRewardedINITAdAvailable() {
  return _rewardedInterstitialAd && _rewardedInterstitialAd->CanShowAd();
}

void RewardedInterstitialController::RegisterEventHandlers(
    const std::shared_ptr<admob::RewardedInterstitialAd>& ad) {
  SubscribeAdEvents(ad, Ref(this),
                    {.name = "Rewarded interstitial ad",
                     .adUnit = &RewardedInterstitialController::RewardedInitID,
                     .reload = &RewardedInterstitialController::LoadRewardedInterstitialAd});
}

}  // namespace freeride
