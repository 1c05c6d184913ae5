/*
 * Runs the mediation SDK for the game: start-up, loading and showing of the ad formats, revenue
 * reports, and the network check that can delay start-up. InitializeMax leads to OnSdkInitialized,
 * which sets InitSucceded, makes the first loads and subscribes the events that restock ads.
 * Rewards take a detour: the SDK event raises a flag, and the next Update runs the stored
 * callback. NetworkConnection starts remote config first and the SDK after it, and may run many
 * times because both steps skip work already done.
 */
#include "ads/ads_manager_wrapper.h"

#include <exception>

#include "ads/sdk_handoff.h"
#include "ads/zell_ads_manager.h"
#include "platform/device/application.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/input/input.h"
#include "platform/sdk/analytics/analytics_service.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "services/analytics_events.h"
#include "services/firebase_analytics.h"
#include "services/remote_config_manager.h"

namespace freeride {

AdsManagerWrapper* AdsManagerWrapper::Instance() {
  return InstanceOf<AdsManagerWrapper>();
}
namespace {
// Kept with the World rather than in the component, so the static accessors work without a wrapper
// instance.
struct WrapperState {
  Notification<> onInitialize;
  double lastAdUtc = AdsManagerWrapper::kMinimumDate;
};
}  // namespace

Notification<>& AdsManagerWrapper::onInitializeEvent() {
  return World::Get().Local<WrapperState>().onInitialize;
}
// Returns a reference because setTime1ForAds and isDelayCompleteForAds write the time through it.
double& AdsManagerWrapper::Time1ForAds() {
  return World::Get().Local<WrapperState>().lastAdUtc;
}

void AdsManagerWrapper::Describe(TypeTable<AdsManagerWrapper>& t) {
  t.Field("adType", &AdsManagerWrapper::adType)
      .Field("SdkKey", &AdsManagerWrapper::SdkKey)
      .Field("InterID", &AdsManagerWrapper::InterID)
      .Field("RewardedID", &AdsManagerWrapper::RewardedID)
      .Field("BannerID", &AdsManagerWrapper::BannerID)
      .Field("RectBannerID", &AdsManagerWrapper::RectBannerID)
      .Field("AppOpenID", &AdsManagerWrapper::AppOpenID)
      .Field("adPlatformName", &AdsManagerWrapper::adPlatformName)
      .Field("_log", &AdsManagerWrapper::_log)
      .Field("useNoInternetPopup", &AdsManagerWrapper::useNoInternetPopup)
      .Field("BannerBar", &AdsManagerWrapper::BannerBar)
      .Field("NoInternetPanel", &AdsManagerWrapper::NoInternetPanel)
      .Field("NoInternetPanelCloseButton", &AdsManagerWrapper::NoInternetPanelCloseButton)
      .Field("CappingTime", &AdsManagerWrapper::CappingTime);
  // The names ShowAppOpenOnStart and CheckNetwork are also passed as strings to Invoke and
  // InvokeRepeating below, so renaming an entry means changing those calls too.
  t.Op("LoadInterstitial", &AdsManagerWrapper::LoadInterstitial)
      .Op("ShowInterstitial", &AdsManagerWrapper::ShowInterstitial)
      .Op("LoadRewardedAd", &AdsManagerWrapper::LoadRewardedAd)
      .Op("HideBanner", &AdsManagerWrapper::HideBanner)
      .Op("LoadRectBanner", &AdsManagerWrapper::LoadRectBanner)
      .Op("HideRectBanner", &AdsManagerWrapper::HideRectBanner)
      .Op("ShowAppOpen", &AdsManagerWrapper::ShowAppOpen)
      .Op("ShowAppOpenOnStart", &AdsManagerWrapper::ShowAppOpenOnStart)
      .Op("CheckNetworkConnection", &AdsManagerWrapper::CheckNetworkConnection)
      .Op("CheckNetwork", &AdsManagerWrapper::CheckNetwork)
      .Op("InitializeMax", &AdsManagerWrapper::InitializeMax)
      .Op("InitializedMax", &AdsManagerWrapper::InitializedMax)
      .Op("InitializedRemoteConfig", &AdsManagerWrapper::InitializedRemoteConfig)
      .Op("setTime1ForAds", &AdsManagerWrapper::setTime1ForAds)
      .Op("EnableDisableNoInternetPopup", &AdsManagerWrapper::EnableDisableNoInternetPopup)
      .Op("CheckInternetConnectivity", &AdsManagerWrapper::CheckInternetConnectivity);
}

// ---- lifecycle

void AdsManagerWrapper::OnEnable() {
  ClaimInstanceOrDestroy(this, KeepAcrossLoads::Yes);
}

void AdsManagerWrapper::Start() {
  // Start can still run on a copy that lost the claim in OnEnable; without this test it would
  // initialise the SDK a second time.
  if (Instance() != this) return;  // a second copy on its way out
  InitializeMax();
}

void AdsManagerWrapper::Update() {
  if (!isRewarded) return;
  // The flag is cleared and the callback moved out before it runs, so a reward is paid once, and a
  // callback that starts another showing can store its own handle without losing it here.
  isRewarded = false;
  if (auto reward = std::move(RewardHandle)) {
    RewardHandle = nullptr;
    reward();
  }
}

// Acts on the return to the game only. AdShown uses up exactly one return: after a full-screen ad
// the first resume clears it and shows nothing, and the next one goes on to the delay check.
void AdsManagerWrapper::OnApplicationPause(bool paused) {
  if (paused) return;
  if (AdShown) {
    // Back from a full-screen ad: that return is not an app-open opportunity.
    AdShown = false;
    return;
  }
  // A passing check also restarts the waiting period, whether or not the call below ends up
  // showing an ad.
  if (isDelayCompleteForAds()) {
    freeride::Log::Info("............ShowAppOpen (canShowAppOpenOnResume) called");
    Zell_AdsManager::ShowAppOpen(AD_Placeholders::CanShowAppOpenOnResume);
  }
}

void AdsManagerWrapper::Log(const std::string& text) {
  freeride::Log::Info("{}", text);
  if (auto* label = _log.get()) label->text = text;
}

// ---- initialisation

void AdsManagerWrapper::InitializeMax() {
  // Start and the network check both come through here. Until the SDK reports success each call
  // tries again, which is how a start made offline recovers; afterwards calls return at once.
  if (InitSucceded) return;
  MediationSdk::SetHasUserConsent(true);
  Log("InitCalled");
  // Subscribed again on every call before success; the handler acts on the first report only.
  MediationSdk::Callbacks().OnSdkInitializedEvent.Subscribe(OnMainThread(
      Ref(this), [](AdsManagerWrapper& self, const MediationSdkConfiguration&) { self.OnSdkInitialized(); }));
  // The handler is subscribed and the key set before InitializeSdk, so the success report finds
  // its listener.
  MediationSdk::SetSdkKey(SdkKey);
  MediationSdk::InitializeSdk();
}

void AdsManagerWrapper::OnSdkInitialized() {
  if (InitSucceded) return;
  // Set before the loads below, because LoadInterstitial and LoadRectBanner do nothing while it is
  // false.
  InitSucceded = true;
  Log("InitSuccess");
  // The test units must replace the authored ids before the first loads, as later calls read the
  // same fields. The banner and the medium rectangle share one test unit.
  if (adType == AdsType::TestAds) {
    InterID = MediationTestUnits::Interstitial;
    RewardedID = MediationTestUnits::Rewarded;
    BannerID = MediationTestUnits::Banner;
    RectBannerID = MediationTestUnits::Banner;
    AppOpenID = MediationTestUnits::AppOpen;
    MediationSdk::ShowMediationDebugger();
  }
  MediationSdk::LoadRewardedAd(RewardedID);
  MediationSdk::LoadAppOpenAd(AppOpenID);
  LoadInterstitial();
  LoadRectBanner();

  // The early return above lets this part run once per component; a second pass would report each
  // payment twice.
  auto& cb = MediationSdk::Callbacks();
  Ref<AdsManagerWrapper> self(this);
  cb.Interstitial.OnAdHiddenEvent.Subscribe(OnMainThread(
      self,
      [](AdsManagerWrapper& m, const std::string&, const MediationAdInfo&) { m.OnInterstitialHidden(); }));
  // One handler serves five formats, since the ad info itself carries the format and unit for the
  // report.
  auto paid = OnMainThread(self, [](AdsManagerWrapper& m, const std::string&, const MediationAdInfo& info) {
    m.OnAdRevenuePaidEvent(info);
  });
  cb.Rewarded.OnAdRevenuePaidEvent.Subscribe(paid);
  cb.Interstitial.OnAdRevenuePaidEvent.Subscribe(paid);
  cb.AppOpen.OnAdRevenuePaidEvent.Subscribe(paid);
  cb.Banner.OnAdRevenuePaidEvent.Subscribe(paid);
  cb.MRec.OnAdRevenuePaidEvent.Subscribe(paid);
  // The next rewarded ad is requested when the current one closes, so a following request can find
  // one ready.
  cb.Rewarded.OnAdHiddenEvent.Subscribe(OnMainThread(
      self, [](AdsManagerWrapper& m, const std::string&, const MediationAdInfo&) { m.LoadRewardedAd(); }));
  auto displayed = [](const std::string&, const MediationAdInfo&) {};
  cb.AppOpen.OnAdDisplayedEvent.Subscribe(displayed);
  cb.Interstitial.OnAdDisplayedEvent.Subscribe(displayed);
  cb.Rewarded.OnAdDisplayedEvent.Subscribe(displayed);

  // An unset value reads as 0, so the start-up ad is asked for only after 1 has been stored, 5 s
  // after the SDK reported success.
  if (Prefs::GetInt("StartShowAppOpen", 0) == 1) Invoke("ShowAppOpenOnStart", 5);
}

// ---- interstitials

void AdsManagerWrapper::OnInterstitialHidden() {
  StartRoutine(StartCappingTime());
  // Restocks right after the close, because the interstitial just shown is used up.
  LoadInterstitial();
}

Routine AdsManagerWrapper::StartCappingTime() {
  co_await Wait::Realtime(CappingTime);
}

void AdsManagerWrapper::LoadInterstitial() {
  // An early call is simply ignored; OnSdkInitialized makes the first load itself.
  if (InitSucceded) MediationSdk::LoadInterstitial(InterID);
}

bool AdsManagerWrapper::isInterStitialAvailable() {
  // isInterstitialShow is a separate switch: while it is off, a ready interstitial still counts as
  // unavailable.
  return InitSucceded && MediationSdk::IsInterstitialReady(InterID) && isInterstitialShow;
}

void AdsManagerWrapper::ShowInterstitial() {
  // Tests the same three conditions again, so a caller may skip the availability check.
  if (InitSucceded && isInterstitialShow && MediationSdk::IsInterstitialReady(InterID))
    MediationSdk::ShowInterstitial(InterID);
}

// ---- rewarded videos

bool AdsManagerWrapper::IsRewardedVideoAvailable() {
  return InitSucceded && MediationSdk::IsRewardedAdReady(RewardedID);
}

void AdsManagerWrapper::LoadRewardedAd() {
  MediationSdk::LoadRewardedAd(RewardedID);
}

void AdsManagerWrapper::ShowRewardedVideo(RewardCallback _Reward, const std::string& placement) {
  // Before initialisation the callback is neither stored nor run.
  if (!InitSucceded) return;
  if (Application::isEditor()) {
    // No ads in the editor: the reward comes on the next frame tick.
    RewardHandle = std::move(_Reward);
    isRewarded = true;
    return;
  }
  // The SDK may call from its own thread; the reward waits in isRewarded for the frame tick. One handler
  // serves every showing: it only raises the flag, and the showing's callback waits in RewardHandle.
  if (!rewardSubscribed_) {
    rewardSubscribed_ = true;
    MediationSdk::Callbacks().Rewarded.OnAdReceivedRewardEvent.Subscribe(
        OnMainThread(Ref(this), [](AdsManagerWrapper& m, const std::string&, const MediationReward&,
                                   const MediationAdInfo&) { m.isRewarded = true; }));
  }
  // Only a ready ad takes over the callback. Otherwise a load is requested and the callback is
  // dropped, so the caller has to ask again later.
  if (IsRewardedVideoAvailable()) {
    // Stored before the ad is shown, so the callback is in place whenever the reward event
    // arrives.
    RewardHandle = std::move(_Reward);
    MediationSdk::ShowRewardedAd(RewardedID, placement);
  } else {
    LoadRewardedAd();
  }
}

// ---- banners and medium rectangles

void AdsManagerWrapper::ShowBanner(BannerPosition pos) {
  // While the banner is up, further calls return here, so a different position takes effect only
  // after HideBanner.
  if (!InitSucceded || BannerShown) return;
  MediationSdk::CreateBanner(BannerID, pos);
  MediationSdk::SetBannerExtraParameter(BannerID, "adaptive_banner", "true");
  MediationSdk::ShowBanner(BannerID);
  freeride::Log::Info("Banner Show");
  if (auto* bar = BannerBar.get()) bar->SetActive(true);
  BannerShown = true;
}

void AdsManagerWrapper::HideBanner() {
  if (!InitSucceded || !BannerShown) return;
  MediationSdk::HideBanner(BannerID);
  if (auto* bar = BannerBar.get()) bar->SetActive(false);
  // Clearing the flag lets the next ShowBanner run in full, including CreateBanner with its new
  // position.
  BannerShown = false;
}

void AdsManagerWrapper::LoadRectBanner() {
  if (InitSucceded) MediationSdk::LoadMRec(RectBannerID);
}

void AdsManagerWrapper::ShowRectBanner(BannerPosition pos) {
  if (!InitSucceded) return;
  // There is no shown flag as for the banner, so each call passes its position to the SDK again.
  MediationSdk::CreateMRec(RectBannerID, pos);
  MediationSdk::ShowMRec(RectBannerID);
  freeride::Log::Info("Mediation MRec Banner Show");
}

void AdsManagerWrapper::HideRectBanner() {
  if (InitSucceded) MediationSdk::HideMRec(RectBannerID);
}

// ---- app-open ads and ad spacing

void AdsManagerWrapper::ShowAppOpen() {
  if (!InitSucceded) return;
  freeride::Log::Info("AppOpen Call");
  // The load below follows in both cases. When no ad is ready, nothing is shown now and the load
  // serves a later call.
  if (MediationSdk::IsAppOpenAdReady(AppOpenID)) {
    MediationSdk::ShowAppOpenAd(AppOpenID);
    freeride::Log::Info("AppOpen Show");
  }
  freeride::Log::Info("AppOpen load");
  MediationSdk::LoadAppOpenAd(AppOpenID);
}

bool AdsManagerWrapper::isAppOpenReady() {
  return MediationSdk::IsAppOpenAdReady(AppOpenID);
}

void AdsManagerWrapper::ShowAppOpenOnStart() {
  freeride::Log::Info("............ShowAppOpen (canShowAppOpenOnStart) called");
  Zell_AdsManager::ShowAppOpen(AD_Placeholders::CanShowAppOpenOnStart);
}

void AdsManagerWrapper::setTime1ForAds() {
  Time1ForAds() = Time::UtcNow();
}

bool AdsManagerWrapper::isDelayCompleteForAds() {
  double now = Time::UtcNow();
  // The gap must exceed 30, and only a passing check moves the stored time. With 1000 stored, a
  // call at 1030 gives 30 and fails, one at 1031 passes and stores 1031, and the next can pass
  // only after 1061.
  if (now - Time1ForAds() > 30) {
    Time1ForAds() = now;
    return true;
  }
  return false;
}

// ---- revenue

void AdsManagerWrapper::OnAdRevenuePaidEvent(const MediationAdInfo& adInfo) {
  // Before Firebase is ready only this event is skipped; the attribution report below is still
  // sent.
  if (FirebaseAnalytics::isInitialized()) {
    std::vector<AnalyticsParameter> parameters = {
        {"ad_platform", adPlatformName},
        {"ad_source", adInfo.NetworkName},
        {"ad_unit_name", adInfo.AdUnitIdentifier},
        {"ad_format", adInfo.AdFormat},
        {"value", adInfo.Revenue},
        {"currency", "USD"},
    };
    // Caught here so that a failed analytics event does not keep the attribution report from going
    // out.
    try {
      Analytics::LogEvent(AnalyticsEvents::AdImpression, parameters);
    } catch (const std::exception&) {
      freeride::Log::Warning("Failed to log event");
    }
  }
  Attribution::LogAdRevenue(AnalyticsEvents::AdRevenue, MediationNetwork::ApplovinMax, adInfo.Revenue, "USD",
                            {{"ad_unit", adInfo.AdUnitIdentifier}, {"ad_type", adInfo.AdFormat}});
}

// ---- the no-internet panel and the network check

bool AdsManagerWrapper::IsReachable() {
  return Application::internetReachability() != NetworkReachability::NotReachable;
}

bool AdsManagerWrapper::RemoteSwitch(AD_Placeholders placeholder) const {
  auto* store = RemoteConfigManager::Instance();
  // Without a config store each switch reads as off: CheckNetworkConnection then returns at once,
  // and NetworkConnection takes the strict loop.
  return store && store->GetRemoteConfigBoolValue(placeholder);
}

// With the popup switch off, no check starts here. With it on, useNoInternetPopup decides on one
// immediate check, and the strict mode adds a repeating one, first after 2 s and then every 3 s.
void AdsManagerWrapper::CheckNetworkConnection() {
  if (!RemoteSwitch(AD_Placeholders::UseNoInternetPopup)) return;
  if (useNoInternetPopup) StartRoutine(NetworkConnection());
  if (!RemoteSwitch(AD_Placeholders::FlexibleNetworkCheck)) {
    // In strict mode the player cannot dismiss the panel; it goes away when the network is back.
    if (auto* close = NoInternetPanelCloseButton.get()) close->SetActive(false);
    // The test keeps a second call from adding another timer.
    if (!IsInvoking("CheckNetwork")) InvokeRepeating("CheckNetwork", 2, 3);
  }
}

void AdsManagerWrapper::CheckNetwork() {
  // One check waiting for the network is enough; a new one every 3 s would pile up while offline.
  if (networkChecksWaiting_ > 0) return;
  StartRoutine(NetworkConnection());
}

Routine AdsManagerWrapper::NetworkConnection() {
  // Counts this routine for as long as its frame lives. The destructor lowers the count at each
  // co_return and also when a suspended routine is destroyed; a missed decrement would make
  // CheckNetwork skip its work from then on.
  struct Waiting {
    int& count;
    explicit Waiting(int& c) : count(c) { ++count; }
    ~Waiting() { --count; }
  } waiting(networkChecksWaiting_);

  co_await delay_0_2;
  // Flexible mode makes a single pass and starts the services whether or not the network is
  // reachable. Strict mode below holds them back until it is.
  if (RemoteSwitch(AD_Placeholders::FlexibleNetworkCheck)) {
    if (IsReachable()) {
      InitializedRemoteConfig();
      co_await delay_0_6;
      InitializeMax();
      co_return;
    }
    EnableDisableNoInternetPopup(true);  // stays up for the player to close
    co_await delay_0_6;
    InitializedRemoteConfig();
    co_await delay_0_6;
    InitializeMax();
    co_return;
  }
  // If two passes find no network and the third does, the panel is set active twice with delay_0_6
  // after each, then hidden after delay_0_2; remote config starts next, and the SDK one more
  // delay_0_6 later.
  for (;;) {
    if (IsReachable()) {
      co_await delay_0_2;
      EnableDisableNoInternetPopup(false);
      InitializedRemoteConfig();
      co_await delay_0_6;
      InitializeMax();
      co_return;
    }
    EnableDisableNoInternetPopup(true);
    co_await delay_0_6;
  }
}

void AdsManagerWrapper::InitializedRemoteConfig() {
  auto* store = RemoteConfigManager::Instance();
  // Repeated checks reach this line many times, so a store that is already initialised is left
  // alone.
  if (store && !store->isInitialized) store->InitializeAfterInternet();
}

void AdsManagerWrapper::EnableDisableNoInternetPopup(bool status) {
  if (auto* panel = NoInternetPanel.get()) panel->SetActive(status);
}

void AdsManagerWrapper::ShowPanel(GameObject* Panel) {
  if (Panel) Panel->SetActive(true);
}

void AdsManagerWrapper::HidePanel(GameObject* Panel) {
  if (Panel) Panel->SetActive(false);
}

// Only hides the panel; when offline it leaves the panel as it is rather than opening it.
void AdsManagerWrapper::CheckInternetConnectivity() {
  if (!IsReachable()) return;
  if (auto* panel = NoInternetPanel.get()) panel->SetActive(false);
}

Routine AdsManagerWrapper::TurnOffPanelOnInternet() {
  // Waits before the first test, so even with the network back the panel stays for at least one
  // delay and one frame.
  do {
    co_await delay_0_6;
    co_await Wait::NextFrame();
  } while (!IsReachable());
  CheckInternetConnectivity();
}

bool AdsManagerWrapper::IsPointerOverUI() {
  auto* events = World::Get().FindSystem<EventSystem>();
  // In the editor the pointer test is used even when the platform is Android. Without an event
  // system the answer is false.
  if (Application::isEditor() || Application::platform() != RuntimePlatform::Android)
    return events && EventSystem::IsPointerOverUI();
  // The touch count is tested before GetTouch(0), which needs at least one touch; only the first
  // finger is considered.
  if (!events || Input::touchCount() == 0) return false;
  return EventSystem::IsPointerOverUI(Input::GetTouch(0).fingerId);
}

}  // namespace freeride
