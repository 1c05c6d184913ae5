// Connects the game to the AdMob network directly: initialises the AdMob SDK, owns the six format
// controllers and starts their first loads, and reports the revenue of every AdMob ad to attribution.
// Layer: game code, a network manager under the placement gate. The "wrapper" is the game's, around the
// platform's simulated AdMob SDK (platform/sdk/admob), which its controllers call.
#pragma once

#include <string>

#include "ads/admob/app_open_controller.h"
#include "ads/admob/banner_controller.h"
#include "ads/admob/interstitial_controller.h"
#include "ads/admob/medium_rect_banner_controller.h"
#include "ads/admob/rewarded_interstitial_controller.h"
#include "ads/admob/rewarded_video_controller.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class AdmobManagerWrapper : public Component {
 public:
  static AdmobManagerWrapper* Instance();  // the current World's one, or null

  bool Initialized = false;
  // Authored: the controllers, each on its own scene object.
  Ref<::freeride::AppOpenController> AppOpenController;
  Ref<::freeride::bannerController> bannerController;
  Ref<::freeride::MediumRectBannerController> MediumRectBannerController;
  Ref<::freeride::InterstitialController> InterstitialController;
  Ref<::freeride::RewardedVideoController> RewardedVideoController;
  Ref<::freeride::RewardedInterstitialController> RewardedInterstitialController;

  void SendPaidEvent(const admob::AdValue* adValue, const std::string& adUnitIt);
  // The attribution report of one AdMob paid event; nothing when the value is absent.
  void SendAppsflyerRevenueEvent(const admob::AdValue* adValue, const std::string& adUnitIt);

  // The revenue in currency units, as reported: micro-units divided in single precision.
  static double RevenueOf(const admob::AdValue& adValue);
  static void Describe(TypeTable<AdmobManagerWrapper>& t);

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void OnInitializationComplete();
};

}  // namespace freeride
