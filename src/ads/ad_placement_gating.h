// The live ad gate: decides every request of the facade in a fixed order from the remote switches, the
// device's memory state and reachability, and hands it to AdMob or to the mediation network.
#pragma once

#include <set>
#include <string>

#include "ads/ad_placement_gate.h"

namespace freeride {

class AdsManagerWrapper;
class RemoteConfigManager;

class AdPlacementGating : public AdPlacementGate {
 public:
  void ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive, const std::string& eventName) override;
  void ShowBanner() override;
  void ShowAdaptiveBanner() override;
  void HideAdaptiveBanner() override;
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo(RewardCallback rewardedFuction) override;
  void ShowAppOpen(AD_Placeholders sequenceID) override;
  bool IsAppOpenReady() override;
  void LoadInterstaitial() override;
  bool IsInterstitialLoaded() override;
  void RequestRewardVideo() override;
  void RequestRewardedInterstitial() override;
  bool IsRewardedInterstitialAvailable() override;
  void ShowRewardedInterstitial(RewardCallback rewardedFuction, RewardCallback SkipFunction,
                                RewardCallback claimBtnFunction) override;
  void CheckNetworkConnection() override;
  bool IsInternetAvailable() override;
  void ShowInGameInterstitial(const std::string& status) override;

 private:
  // The named gates; each answers whether the request may go on.
  bool MemoryGate();
  bool NetworkGate() { return IsInternetAvailable(); }
  RemoteConfigManager* StoreGate();
  bool MasterGate(RemoteConfigManager& store);
  bool Switch(RemoteConfigManager& store, AD_Placeholders p);

  // The store where the request needs one; its absence is a configuration error.
  RemoteConfigManager* RequiredStore(const char* operation);
  // The mediation manager, which must exist whenever an ad is handed to either network (its AdShown).
  AdsManagerWrapper* HandOffManager(const char* operation);
  template <class T>
  T* AdmobController(const char* format);

  // A configuration error is logged once per gate, then the request is declined.
  void ConfigurationError(const std::string& message);
  std::set<std::string> reported_;
};

}  // namespace freeride
