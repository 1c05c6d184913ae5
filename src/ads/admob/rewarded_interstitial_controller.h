// Holds one AdMob rewarded interstitial: first loaded by the AdMob manager, shown with the caller's reward
// callback, reloaded after every close and every failure to show. The placement gate serves rewarded
// interstitials through AdmobAdsManager instead; this one is kept stocked all the same.
#pragma once

#include <memory>
#include <string>

#include "ads/ad_placement_gate.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class RewardedInterstitialController : public Component {
 public:
  std::string RewardedInitID;  // authored ad unit (a setting)
  std::shared_ptr<admob::RewardedInterstitialAd> _rewardedInterstitialAd;
  // Added to every request's keywords.
  static constexpr const char* kRequestKeyword = "driving-game";

  void LoadRewardedInterstitialAd();
  // `rewardedFuc` runs once the user has earned the reward, on the main thread.
  void ShowRewardedInterstitialAd(RewardCallback rewardedFuc);
  bool IsAdmobRewardedINITAdAvailable();
  void RegisterEventHandlers(const std::shared_ptr<admob::RewardedInterstitialAd>& ad);

  static void Describe(TypeTable<RewardedInterstitialController>& t);
};

}  // namespace freeride
