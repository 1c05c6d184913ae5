// Holds one AdMob rewarded video: loaded on request, shown with the caller's reward callback, reloaded
// after every close and every failure to show.
#pragma once

#include <memory>
#include <string>

#include "ads/ad_placement_gate.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class RewardedVideoController : public Component {
 public:
  std::string RewardedID;  // authored ad unit (a setting)
  std::shared_ptr<admob::RewardedAd> _rewardedAd;

  void LoadRewardedAd();
  // `RewardFun` runs once the user has earned the reward, on the main thread.
  void ShowRewardedAd(RewardCallback RewardFun);
  bool IsAdmobRewardedAdAvailable();
  void RegisterEventHandlers(const std::shared_ptr<admob::RewardedAd>& ad);

  static void Describe(TypeTable<RewardedVideoController>& t);
};

}  // namespace freeride
