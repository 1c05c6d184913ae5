/*
 * Runs the load, show and reload cycle of one AdMob rewarded video. The load callback stores the
 * ad and subscribes its events, which receive LoadRewardedAd as the reload step. Each showing
 * carries its own reward callback into the SDK, so nothing about the reward stays in the
 * controller.
 */
#include "ads/admob/rewarded_video_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "platform/engine/log.h"

namespace freeride {

void RewardedVideoController::Describe(TypeTable<RewardedVideoController>& t) {
  t.Field("RewardedID", &RewardedVideoController::RewardedID);
  t.Op("LoadRewardedAd", &RewardedVideoController::LoadRewardedAd);
}

void RewardedVideoController::LoadRewardedAd() {
  // The old ad is released first; until the callback stores a new one, show requests return
  // without effect.
  if (_rewardedAd) {
    _rewardedAd->Destroy();
    _rewardedAd = nullptr;
  }
  Log::Info("Loading the rewarded ad.");
  admob::AdRequest adRequest;
  admob::RewardedAd::Load(
      RewardedID, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::RewardedAd> ad, std::optional<admob::LoadAdError> error) {
        // Guards against a component destroyed while the load was under way.
        auto* me = self.get();
        if (!me) return;
        if (!ad || error) {
          Log::Error("Rewarded ad failed to load an ad with error : {}", error ? error->ToString() : "");
          return;
        }
        Log::Info("Rewarded ad loaded with response : {}", ad->GetResponseInfo().ToString());
        me->_rewardedAd = ad;
        me->RegisterEventHandlers(ad);
      });
}

void RewardedVideoController::ShowRewardedAd(RewardCallback RewardFun) {
  // The callback is discarded here, so a caller that needs the reward checks availability
  // beforehand.
  if (!_rewardedAd) return;
  _rewardedAd->Show([RewardFun = std::move(RewardFun)](const admob::Reward& reward) {
    if (RewardFun) RewardFun();
    Log::Info("Rewarded ad rewarded the user. Type: {0}, amount: {1}.", reward.Type, reward.Amount);
  });
}

bool RewardedVideoController::IsAdmobRewardedAdAvailable() {
  // A held ad may already have been used, so the SDK is asked as well.
  return _rewardedAd && _rewardedAd->CanShowAd();
}

void RewardedVideoController::RegisterEventHandlers(const std::shared_ptr<admob::RewardedAd>& ad) {
  SubscribeAdEvents(ad, Ref(this),
                    {.name = "Rewarded ad",
                     .adUnit = &RewardedVideoController::RewardedID,
                     .reload = &RewardedVideoController::LoadRewardedAd});
}

}  // namespace freeride
