// What decides whether an ad request is served: the facade's operations, one virtual each. A World holds
// one gate: the live gating (ad_placement_gating.h) unless a test installs another; the declining gate
// answers every request with nothing, which every caller handles.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "services/ad_placeholders.h"

namespace freeride {

using RewardCallback = std::function<void()>;

class AdPlacementGate {
 public:
  static AdPlacementGate* Instance();  // the current World's: the live gating unless a test set another

  virtual ~AdPlacementGate() = default;
  virtual void ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive,
                                const std::string& eventName) = 0;
  virtual void ShowBanner() = 0;
  virtual void ShowAdaptiveBanner() = 0;
  virtual void HideAdaptiveBanner() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo(RewardCallback rewardedFuction) = 0;
  virtual void ShowAppOpen(AD_Placeholders sequenceID) = 0;
  virtual bool IsAppOpenReady() = 0;
  virtual void LoadInterstaitial() = 0;
  virtual bool IsInterstitialLoaded() = 0;
  virtual void RequestRewardVideo() = 0;
  virtual void RequestRewardedInterstitial() = 0;
  virtual bool IsRewardedInterstitialAvailable() = 0;
  virtual void ShowRewardedInterstitial(RewardCallback rewardedFuction, RewardCallback SkipFunction,
                                        RewardCallback claimBtnFunction) = 0;
  virtual void CheckNetworkConnection() = 0;
  virtual bool IsInternetAvailable() = 0;
  // The play-time-limited interstitial of the in-game ad timers.
  virtual void ShowInGameInterstitial(const std::string& status) = 0;
};

// Declines every request: shows nothing, answers false. Network reachability is still told truly.
class DecliningAdGate : public AdPlacementGate {
 public:
  void ShowInterstitial(AD_Placeholders, bool, const std::string&) override {}
  void ShowBanner() override {}
  void ShowAdaptiveBanner() override {}
  void HideAdaptiveBanner() override {}
  bool IsRewardedVideoAvailable() override { return false; }
  void ShowRewardedVideo(RewardCallback) override {}
  void ShowAppOpen(AD_Placeholders) override {}
  bool IsAppOpenReady() override { return false; }
  void LoadInterstaitial() override {}
  bool IsInterstitialLoaded() override { return false; }
  void RequestRewardVideo() override {}
  void RequestRewardedInterstitial() override {}
  bool IsRewardedInterstitialAvailable() override { return false; }
  void ShowRewardedInterstitial(RewardCallback, RewardCallback, RewardCallback) override {}
  void CheckNetworkConnection() override {}
  bool IsInternetAvailable() override;
  void ShowInGameInterstitial(const std::string&) override {}
};

// The World's gate; the live gating until something else is set.
class AdGateSlot : public WorldSystem {
 public:
  AdGateSlot();
  AdPlacementGate& gate() { return *gate_; }
  void Set(std::unique_ptr<AdPlacementGate> gate) { gate_ = std::move(gate); }

 private:
  std::unique_ptr<AdPlacementGate> gate_;
};

inline AdPlacementGate* AdPlacementGate::Instance() {
  return &World::Get().System<AdGateSlot>().gate();
}

}  // namespace freeride
