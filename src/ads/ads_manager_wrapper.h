// The manager of the ad mediation network: initialises its SDK, keeps interstitial, rewarded, app-open and
// medium-rectangle ads loaded, shows them for the placement gate, hands rewards to the game on its frame
// tick, shows app-open ads on return from the background, reports ad revenue, and runs the no-internet
// panel and the network check. Its AdShown flag and BannerBar are shared with the AdMob side.
// Layer: game code, a network manager under the placement gate. The "wrapper" is the game's, around the
// platform's simulated mediation SDK (platform/sdk/mediation).
#pragma once

#include <cstdint>
#include <string>

#include "ads/ad_placement_gate.h"
#include "ads/ads_type.h"
#include "platform/engine/component.h"
#include "platform/engine/notification.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/mediation/mediation_sdk.h"

namespace freeride {

class Text;

class AdsManagerWrapper : public Component {
 public:
  static AdsManagerWrapper* Instance();  // the current World's one, or null

  AdsType adType = AdsType::TestAds;  // authored
  std::string SdkKey;                 // authored (a setting; a secret: never logged)
  std::string InterID;                // authored ad units (settings)
  std::string RewardedID;
  std::string BannerID;
  std::string RectBannerID;
  std::string AppOpenID;
  // The mediation vendor's name, reported as "ad_platform" (authored, a setting).
  std::string adPlatformName = "AppLovin";
  static Notification<>& onInitializeEvent();  // the current World's; nothing raises it
  Ref<Text> _log;                              // authored, optional
  RewardCallback RewardHandle;
  bool isRewarded = false;
  bool InitSucceded = false;
  bool AdShown = false;
  bool useNoInternetPopup = false;  // authored
  // UTC seconds since the Unix epoch of the current World's last counted ad; the minimum date until the
  // first one.
  static double& Time1ForAds();
  static constexpr double kMinimumDate = -62135596800.0;  // 0001-01-01T00:00:00Z
  Ref<GameObject> BannerBar;                              // authored
  Ref<GameObject> NoInternetPanel;                        // authored
  Ref<GameObject> NoInternetPanelCloseButton;             // authored
  int32_t CappingTime = 0;                                // authored, seconds
  bool isInterstitialShow = true;
  bool BannerShown = false;
  RoutineAwaiter delay_0_2 = Wait::Realtime(0.2);
  RoutineAwaiter delay_0_6 = Wait::Realtime(0.6);

  // ---- called by the placement gate
  void LoadInterstitial();
  void ShowInterstitial();
  bool isInterStitialAvailable();
  void ShowRewardedVideo(RewardCallback _Reward, const std::string& placement = "");
  bool IsRewardedVideoAvailable();
  void LoadRewardedAd();
  void ShowBanner(BannerPosition pos);
  void HideBanner();
  void LoadRectBanner();
  void ShowRectBanner(BannerPosition pos);
  void HideRectBanner();
  void ShowAppOpen();
  bool isAppOpenReady();
  void CheckNetworkConnection();

  // ---- the rest
  void InitializeMax();
  void InitializedMax() { InitializeMax(); }
  void InitializedRemoteConfig();
  void ShowAppOpenOnStart();
  void setTime1ForAds();
  bool isDelayCompleteForAds();
  void CheckNetwork();
  void ShowPanel(GameObject* Panel);
  void HidePanel(GameObject* Panel);
  void EnableDisableNoInternetPopup(bool status);
  void CheckInternetConnectivity();
  bool IsPointerOverUI();
  void Log(const std::string& text);

  // Timed routines; NetworkConnection is started by the network check, TurnOffPanelOnInternet by nobody.
  Routine NetworkConnection();
  Routine TurnOffPanelOnInternet();
  Routine StartCappingTime();

  static bool IsReachable();
  static void Describe(TypeTable<AdsManagerWrapper>& t);

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnSdkInitialized();
  void OnInterstitialHidden();
  void OnAdRevenuePaidEvent(const MediationAdInfo& adInfo);
  bool RemoteSwitch(AD_Placeholders placeholder) const;

  int networkChecksWaiting_ = 0;   // NetworkConnection routines still waiting for the network
  bool rewardSubscribed_ = false;  // the received-reward handler is on the SDK's event
};

}  // namespace freeride
