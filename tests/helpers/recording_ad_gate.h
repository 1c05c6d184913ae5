// A gate for screen tests: records every placement call as text and, when told to, grants a rewarded
// video on the next frame (as a network reports the reward after the video played).
#pragma once

#include <string>
#include <vector>

#include "ads/ad_placement_gate.h"

namespace freeride {

class RecordingAdGate : public AdPlacementGate {
 public:
  // Installs a new recording gate in the current World and returns it.
  static RecordingAdGate& Install();

  std::vector<std::string> calls;
  bool rewardedAvailable = true;
  bool grantRewards = true;  // ShowRewardedVideo earns the reward one frame later
  bool internet = true;

  void ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive, const std::string& eventName) override;
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void ShowAdaptiveBanner() override { calls.push_back("ShowAdaptiveBanner"); }
  void HideAdaptiveBanner() override { calls.push_back("HideAdaptiveBanner"); }
  bool IsRewardedVideoAvailable() override {
    calls.push_back("IsRewardedVideoAvailable");
    return rewardedAvailable;
  }
  void ShowRewardedVideo(RewardCallback rewardedFuction) override;
  void ShowAppOpen(AD_Placeholders sequenceID) override;
  bool IsAppOpenReady() override { return false; }
  void LoadInterstaitial() override { calls.push_back("LoadInterstaitial"); }
  bool IsInterstitialLoaded() override { return false; }
  void RequestRewardVideo() override { calls.push_back("RequestRewardVideo"); }
  void RequestRewardedInterstitial() override { calls.push_back("RequestRewardedInterstitial"); }
  bool IsRewardedInterstitialAvailable() override { return false; }
  void ShowRewardedInterstitial(RewardCallback, RewardCallback, RewardCallback) override {
    calls.push_back("ShowRewardedInterstitial");
  }
  void CheckNetworkConnection() override { calls.push_back("CheckNetworkConnection"); }
  bool IsInternetAvailable() override {
    calls.push_back("IsInternetAvailable");
    return internet;
  }
  void ShowInGameInterstitial(const std::string& status) override {
    calls.push_back("ShowInGameInterstitial " + status);
  }
};

}  // namespace freeride
