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
    Gate().ShowInterstitial(sequenceID, showAdaptive, eventName);
  }
  static void ShowBanner() { Gate().ShowBanner(); }
  static void ShowAdaptiveBanner() { Gate().ShowAdaptiveBanner(); }
  static void HideAdaptiveBanner() { Gate().HideAdaptiveBanner(); }
  static bool IsRewardedVideoAvailable() { return Gate().IsRewardedVideoAvailable(); }
  static void ShowRewardedVideo(RewardCallback rewardedFuction) {
    Gate().ShowRewardedVideo(std::move(rewardedFuction));
  }
  static void ShowAppOpen(AD_Placeholders sequenceID) { Gate().ShowAppOpen(sequenceID); }
  static bool IsAppOpenReady() { return Gate().IsAppOpenReady(); }
  static void LoadInterstaitial() { Gate().LoadInterstaitial(); }
  static bool IsInterstitialLoaded() { return Gate().IsInterstitialLoaded(); }
  static void RequestRewardVideo() { Gate().RequestRewardVideo(); }
  static void RequestRewardedInterstitial() { Gate().RequestRewardedInterstitial(); }
  static bool IsRewardedInterstitialAvailable() { return Gate().IsRewardedInterstitialAvailable(); }
  static void ShowRewardedInterstitial(RewardCallback rewardedFuction, RewardCallback SkipFunction,
                                       RewardCallback claimBtnFunction) {
    Gate().ShowRewardedInterstitial(std::move(rewardedFuction), std::move(SkipFunction),
                                    std::move(claimBtnFunction));
  }
  static void CheckNetworkConnection() { Gate().CheckNetworkConnection(); }
  static bool IsInternetAvailable() { return Gate().IsInternetAvailable(); }

  static AdPlacementGate& Gate() { return World::Get().System<AdGateSlot>().gate(); }
};

}  // namespace freeride
