// The one door through which every screen asks for ads. Every operation may decline silently; the
// gate of the current World decides.
// Layer: game code, the top of the ads stack. A static facade with no SDK of its own: it forwards to the
// placement gate (ad_placement_gating.h), which hands each request to a network manager below
// (AdsManagerWrapper, AdmobManagerWrapper's controllers, AdmobAdsManager).
#pragma once

#include <string>

#include "ads/ad_placement_gate.h"

namespace freeride {

class Zell_AdsManager {
 public:
  Zell_AdsManager() = delete;

  // Shared play timers, seconds: towards the next ad break and the next in-game interstitial.
  // The current World's ad clocks.
  static float& AdLapsedTime();
  static float& GamesAdLapsedTime();

  static void ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive, const std::string& eventName) {
    AdPlacementGate::Instance()->ShowInterstitial(sequenceID, showAdaptive, eventName);
  }
  static void ShowBanner() { AdPlacementGate::Instance()->ShowBanner(); }
  static void ShowAdaptiveBanner() { AdPlacementGate::Instance()->ShowAdaptiveBanner(); }
  static void HideAdaptiveBanner() { AdPlacementGate::Instance()->HideAdaptiveBanner(); }
  static bool IsRewardedVideoAvailable() { return AdPlacementGate::Instance()->IsRewardedVideoAvailable(); }
  static void ShowRewardedVideo(RewardCallback rewardedFuction) {
    AdPlacementGate::Instance()->ShowRewardedVideo(std::move(rewardedFuction));
  }
  static void ShowAppOpen(AD_Placeholders sequenceID) {
    AdPlacementGate::Instance()->ShowAppOpen(sequenceID);
  }
  static bool IsAppOpenReady() { return AdPlacementGate::Instance()->IsAppOpenReady(); }
  static void LoadInterstaitial() { AdPlacementGate::Instance()->LoadInterstaitial(); }
  static bool IsInterstitialLoaded() { return AdPlacementGate::Instance()->IsInterstitialLoaded(); }
  static void RequestRewardVideo() { AdPlacementGate::Instance()->RequestRewardVideo(); }
  static void RequestRewardedInterstitial() { AdPlacementGate::Instance()->RequestRewardedInterstitial(); }
  static bool IsRewardedInterstitialAvailable() {
    return AdPlacementGate::Instance()->IsRewardedInterstitialAvailable();
  }
  static void ShowRewardedInterstitial(RewardCallback rewardedFuction, RewardCallback SkipFunction,
                                       RewardCallback claimBtnFunction) {
    AdPlacementGate::Instance()->ShowRewardedInterstitial(std::move(rewardedFuction), std::move(SkipFunction),
                                                          std::move(claimBtnFunction));
  }
  static void CheckNetworkConnection() { AdPlacementGate::Instance()->CheckNetworkConnection(); }
  static bool IsInternetAvailable() { return AdPlacementGate::Instance()->IsInternetAvailable(); }
};

}  // namespace freeride
