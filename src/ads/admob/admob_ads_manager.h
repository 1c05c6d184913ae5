// The AdMob rewarded-interstitial manager: keeps one rewarded interstitial with an explicit view state,
// shows it with a reward and a skip callback, delivers at most one of the two per showing after a short
// delay, and reloads after a reward.
// Layer: game code, a network manager under the placement gate, for this one format; it calls the
// platform's simulated AdMob SDK (platform/sdk/admob) itself, beside AdmobManagerWrapper's controllers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ads/ad_placement_gate.h"
#include "ads/ads_type.h"
#include "ads/ads_view_state.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class AdmobAdsManager : public Component {
 public:
  // The current World's callbacks of the rewarded interstitial on screen.
  static RewardCallback& onRewardedInterstitialCompleteAction();
  static RewardCallback& onRewardedInterstitialSkipAction();

  ::freeride::AdsType AdsType = ::freeride::AdsType::TestAds;  // authored
  std::string rewardedInterstitialId;                          // the ad unit in use, chosen at start
  std::shared_ptr<admob::RewardedInterstitialAd> rewardedInterstitialView;
  AdsViewState rewardedInterstitialViewState = AdsViewState::Idle;
  std::string admobRewardedInterstitialId;  // authored: the live ad unit (a setting)
  bool isAdmobInitialized = false;
  bool rewardedInterLoadFailed = false;
  int32_t rewardedInterFailedCount = 0;  // never reset
  bool isRewardedInterstitialGranted = false;

  // The current World's one: the first to be enabled, or else (found now and kept) the first
  // AdmobAdsManager in the loaded scenes; never creates one.
  static AdmobAdsManager* Instance();  // the current World's one, or null

  void SetAdIds();
  void InitializeAds();
  void RequestAdmobRewardedInterstitial();
  void ShowRewardedInterstitialAd(RewardCallback RewardFuction, RewardCallback skipFunction,
                                  RewardCallback ClaimBtnFunction);
  void ShowRewardInterstitial(RewardCallback rewardFunction, RewardCallback SkipFunction,
                              RewardCallback rewardBtnFunction);
  void ShowRewardInterstitialWithTimer(RewardCallback rewardFunction, RewardCallback SkipFunction,
                                       RewardCallback rewardBtnFunction);
  bool IsRewardedInterstitialAdReady() const {
    return rewardedInterstitialViewState == AdsViewState::IsLoaded;
  }
  void FailedToLoadRewardedIntersitial();
  void UserEarnedRewardCallback(const admob::Reward& reward);
  void SendPaidEvent(const admob::AdValue& adValue, const std::string& adUnitIt);
  void SendAppsflyerRevenueEvent(const admob::AdValue& adValue, const std::string& adUnitIt);
  static bool IsInternetAvailable();

  Routine RequestAdmobAds();
  Routine OnRewardedInterstitialCompleteEventDelayed(float time);
  Routine OnRewardedInterstitialSkippedEventDelayed(float time);
  Routine UnloadRewardedInterstitialAction(float time);

  // The network's published sample unit for rewarded interstitials, served in test mode.
  static constexpr const char* kTestRewardedInterstitialId = admob::kSampleRewardedInterstitialUnit;

  static void Describe(TypeTable<AdmobAdsManager>& t);

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void LoadRewardedInterstitial();
  void RegisterEventHandlers(const std::shared_ptr<admob::RewardedInterstitialAd>& ad);
};

}  // namespace freeride
