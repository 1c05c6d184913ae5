/*
 * Keeps a single rewarded interstitial moving through the states Idle, IsLoading, IsLoaded and
 * IsShowing, where a load may begin only from Idle and a showing only from IsLoaded. Start picks
 * the ad unit and initialises the SDK, whose callback leads to the first load after a short wait.
 * A showing stores its reward and skip callbacks per World; the ad's events then start delayed
 * routines, and the first routine to run its callback clears both, so the other finds nothing to
 * call.
 */
#include "ads/admob/admob_ads_manager.h"

#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/device/application.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "services/analytics_events.h"
#include "services/remote_config_manager.h"

namespace freeride {

namespace {
// One pair per World, reached through the two static accessors. They return references, so
// assigning through them changes the stored callback.
struct RewardedInterstitialCallbacks {
  RewardCallback complete, skip;
};
}  // namespace

RewardCallback& AdmobAdsManager::onRewardedInterstitialCompleteAction() {
  return World::Get().Local<RewardedInterstitialCallbacks>().complete;
}
RewardCallback& AdmobAdsManager::onRewardedInterstitialSkipAction() {
  return World::Get().Local<RewardedInterstitialCallbacks>().skip;
}

void AdmobAdsManager::Describe(TypeTable<AdmobAdsManager>& t) {
  t.Field("AdsType", &AdmobAdsManager::AdsType)
      .Field("admobRewardedInterstitialId", &AdmobAdsManager::admobRewardedInterstitialId);
  // The delayed requests below pass "RequestAdmobRewardedInterstitial" to Invoke as a string, so
  // the name registered here and those strings must change together.
  t.Op("RequestAdmobRewardedInterstitial", &AdmobAdsManager::RequestAdmobRewardedInterstitial)
      .Op("InitializeAds", &AdmobAdsManager::InitializeAds)
      .Op("FailedToLoadRewardedIntersitial", &AdmobAdsManager::FailedToLoadRewardedIntersitial);
}

AdmobAdsManager* AdmobAdsManager::Instance() {
  // Asked before any copy was enabled, the one in the scene takes the part.
  if (!InstanceOf<AdmobAdsManager>())
    if (auto* found = FindObjectOfType<AdmobAdsManager>()) ClaimInstance(found);
  return InstanceOf<AdmobAdsManager>();
}

void AdmobAdsManager::OnEnable() {
  // Going through Instance() here could search the scene and claim a different copy, after which
  // this one would destroy itself although it was enabled first.
  AdmobAdsManager* instance = InstanceOf<AdmobAdsManager>();  // as set, unsearched
  if (!instance) {
    ClaimInstance(this);
  } else if (instance != this) {
    Destroy(this);  // the component only: its object may carry others
  }
}

void AdmobAdsManager::Start() {
  // The ad unit has to be chosen before initialisation, because a request with an empty id is
  // refused.
  SetAdIds();
  InitializeAds();
}

void AdmobAdsManager::SetAdIds() {
  // Only LiveAds selects the authored unit; any other setting falls back to the sample unit.
  rewardedInterstitialId = AdsType == ::freeride::AdsType::LiveAds ? admobRewardedInterstitialId
                                                                   : std::string(kTestRewardedInterstitialId);
}

bool AdmobAdsManager::IsInternetAvailable() {
  auto r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void AdmobAdsManager::InitializeAds() {
  if (isAdmobInitialized) {
    Log::Info("Admob_AlReady_Initializes");
    return;
  }
  auto* store = RemoteConfigManager::Instance();
  // Returning here leaves isAdmobInitialized false, so ad requests are refused until a later call
  // of InitializeAds gets through.
  if (!IsInternetAvailable() || !store || store->GetRemoteConfigBoolValue(AD_Placeholders::HideAllAds))
    return;
  // The view state and the callbacks belong to the main thread.
  admob::MobileAds::SetRaiseAdEventsOnMainThread(true);
  // The callback holds a handle instead of a bare pointer, since the component may be destroyed
  // before the SDK answers.
  admob::MobileAds::Initialize([self = Ref(this)](const admob::InitializationStatus&) {
    auto* me = self.get();
    if (!me) return;
    Log::Info("Admob_Initialized");
    // Set before the routine starts, because RequestAdmobRewardedInterstitial returns at once
    // while this is false.
    me->isAdmobInitialized = true;
    me->StartRoutine(me->RequestAdmobAds());
  });
}

Routine AdmobAdsManager::RequestAdmobAds() {
  co_await Wait::Realtime(0.2);
  auto* store = RemoteConfigManager::Instance();
  // This switch is read after the wait and covers the first load only;
  // RequestAdmobRewardedInterstitial does not read it itself.
  if (store && store->GetRemoteConfigBoolValue(AD_Placeholders::CanShowRewardedInterstitial))
    RequestAdmobRewardedInterstitial();
}

void AdmobAdsManager::RequestAdmobRewardedInterstitial() {
  if (!isAdmobInitialized || !IsInternetAvailable()) return;
  if (rewardedInterstitialId.empty()) {
    Log::Info("Admob_rewardedInterstitial_Id_Not_Found");
    return;
  }
  // An ad that is loading, loaded or on screen is kept, so repeated requests do nothing.
  if (rewardedInterstitialViewState != AdsViewState::Idle) return;
  // In Idle a view left here is from an earlier ad; it is destroyed before its reference is
  // dropped and a new one loaded.
  if (rewardedInterstitialView) {
    rewardedInterstitialView->Destroy();
    rewardedInterstitialView = nullptr;
  }
  LoadRewardedInterstitial();
}

void AdmobAdsManager::LoadRewardedInterstitial() {
  // Set before Load is called, so a second request made while this one is pending stops at the
  // Idle check.
  rewardedInterstitialViewState = AdsViewState::IsLoading;
  admob::AdRequest adRequest;
  admob::RewardedInterstitialAd::Load(
      rewardedInterstitialId, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::RewardedInterstitialAd> ad,
                         std::optional<admob::LoadAdError> error) {
        auto* me = self.get();
        if (!me) return;
        if (!ad || error) {
          // Back to Idle so that a later request can try again; no retry is scheduled here.
          me->rewardedInterstitialViewState = AdsViewState::Idle;
          me->StartRoutine(me->OnRewardedInterstitialSkippedEventDelayed(0.2f));
          me->rewardedInterFailedCount++;
          if (me->rewardedInterFailedCount >= 4) {
            me->rewardedInterLoadFailed = true;
            Log::Info("admobRewardedInterFailedToloadThreeTimes");
          }
          return;
        }
        me->rewardedInterstitialView = ad;
        // The handlers go on before the state becomes IsLoaded, so no showing can begin without
        // them.
        me->RegisterEventHandlers(ad);
        me->rewardedInterstitialViewState = AdsViewState::IsLoaded;
      });
}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardCallback RewardFuction, RewardCallback skipFunction,
                                                 RewardCallback /*ClaimBtnFunction*/) {
  if (!IsInternetAvailable()) return;
  if (rewardedInterstitialViewState != AdsViewState::IsLoaded || !rewardedInterstitialView) {
    // With no ad ready, a load is requested 0.2 s later and the call ends; the callbacks passed in
    // are neither stored nor run.
    Invoke("RequestAdmobRewardedInterstitial", 0.2f);
    return;
  }
  onRewardedInterstitialCompleteAction() = nullptr;
  onRewardedInterstitialSkipAction() = nullptr;
  // Callbacks and state are in place before Show, so events raised by the ad already find them.
  onRewardedInterstitialCompleteAction() = std::move(RewardFuction);
  onRewardedInterstitialSkipAction() = std::move(skipFunction);
  isRewardedInterstitialGranted = false;
  rewardedInterstitialViewState = AdsViewState::IsShowing;
  rewardedInterstitialView->Show([self = Ref(this)](const admob::Reward& reward) {
    if (auto* me = self.get()) me->UserEarnedRewardCallback(reward);
  });
  Log::Info("RewardInter");
}

void AdmobAdsManager::ShowRewardInterstitial(RewardCallback rewardFunction, RewardCallback SkipFunction,
                                             RewardCallback rewardBtnFunction) {
  ShowRewardedInterstitialAd(std::move(rewardFunction), std::move(SkipFunction),
                             std::move(rewardBtnFunction));
}

void AdmobAdsManager::ShowRewardInterstitialWithTimer(RewardCallback, RewardCallback, RewardCallback) {}

void AdmobAdsManager::UserEarnedRewardCallback(const admob::Reward&) {
  // Without a stored reward callback nothing is granted, and the routine that would reload is not
  // started.
  if (!onRewardedInterstitialCompleteAction()) return;
  isRewardedInterstitialGranted = true;
  StartRoutine(OnRewardedInterstitialCompleteEventDelayed(0.1f));
}

void AdmobAdsManager::FailedToLoadRewardedIntersitial() {
  StartRoutine(OnRewardedInterstitialSkippedEventDelayed(0.2f));
}

void AdmobAdsManager::RegisterEventHandlers(const std::shared_ptr<admob::RewardedInterstitialAd>& ad) {
  // The handlers capture the component's handle and not the ad, which would otherwise keep itself
  // alive through its own events.
  Ref<AdmobAdsManager> self(this);
  ad->OnAdFullScreenContentOpened += [self] {
    auto* me = self.get();
    if (!me) return;
    me->rewardedInterstitialViewState = AdsViewState::IsShowing;
    Log::Info("Rewarded interstitial ad full screen content opened.");
  };
  ad->OnAdFullScreenContentClosed += [self] {
    auto* me = self.get();
    if (!me) return;
    me->rewardedInterstitialViewState = AdsViewState::Idle;
    // The skip callback is still set if the ad closes before the reward routine has run. With a
    // reward at 0 s and a close at 0.05 s, the reward runs at 0.1 s and clears both callbacks, so
    // the skip routine finds nothing at 0.25 s.
    if (onRewardedInterstitialSkipAction())
      me->StartRoutine(me->OnRewardedInterstitialSkippedEventDelayed(0.2f));
    // These handlers are not wired through SubscribeAdEvents, so the flag that ConsumeAdShown
    // reads and clears is set here directly.
    if (auto* mediation = AdsManagerWrapper::Instance()) {
      mediation->AdShown = true;
      mediation->setTime1ForAds();
    }
    me->isRewardedInterstitialGranted = false;
    Log::Info("Rewarded interstitial ad full screen content closed.");
  };
  ad->OnAdFullScreenContentFailed += [self](const admob::AdError&) {
    auto* me = self.get();
    if (!me) return;
    me->rewardedInterstitialViewState = AdsViewState::IsLoaded;  // the same ad can be offered again
    me->StartRoutine(me->OnRewardedInterstitialSkippedEventDelayed(0.2f));
    me->isRewardedInterstitialGranted = false;
  };
  ad->OnAdPaid += [self](const admob::AdValue& adValue) {
    if (auto* me = self.get()) me->SendAppsflyerRevenueEvent(adValue, me->rewardedInterstitialId);
  };
}

Routine AdmobAdsManager::OnRewardedInterstitialCompleteEventDelayed(float time) {
  co_await Wait::Realtime(time);
  if (auto complete = std::move(onRewardedInterstitialCompleteAction())) {
    // Cleared before it runs: the callback may start the next showing.
    onRewardedInterstitialCompleteAction() = nullptr;
    // Dropping the skip callback along with the reward is what keeps a pending skip routine from
    // running it too.
    onRewardedInterstitialSkipAction() = nullptr;
    complete();
  }
  // Must be Idle before the delayed request arrives, or that request would return without loading.
  // Counted from the reward event, the callback runs at 0.1 s, the callbacks are cleared again at
  // 0.3 s and the reload is requested at 0.6 s.
  rewardedInterstitialViewState = AdsViewState::Idle;
  Invoke("RequestAdmobRewardedInterstitial", 0.5f);
  StartRoutine(UnloadRewardedInterstitialAction(0.2f));
}

Routine AdmobAdsManager::OnRewardedInterstitialSkippedEventDelayed(float time) {
  co_await Wait::Realtime(time);
  // Empty when the reward was delivered first; then only the final clearing is scheduled.
  if (auto skip = std::move(onRewardedInterstitialSkipAction())) {
    onRewardedInterstitialSkipAction() = nullptr;
    onRewardedInterstitialCompleteAction() = nullptr;
    skip();
  }
  StartRoutine(UnloadRewardedInterstitialAction(0.2f));
}

Routine AdmobAdsManager::UnloadRewardedInterstitialAction(float time) {
  co_await Wait::Realtime(time);
  onRewardedInterstitialCompleteAction() = nullptr;
  onRewardedInterstitialSkipAction() = nullptr;
}

void AdmobAdsManager::SendPaidEvent(const admob::AdValue& adValue, const std::string& adUnitIt) {
  SendAppsflyerRevenueEvent(adValue, adUnitIt);
}

void AdmobAdsManager::SendAppsflyerRevenueEvent(const admob::AdValue& adValue, const std::string& adUnitIt) {
  AdRevenueParams params{{"ad_unit", adUnitIt}, {"ad_type", admob::AdValue::TypeName}};
  // RevenueOf is static, so this report does not need an AdmobManagerWrapper in the scene.
  Attribution::LogAdRevenue(AnalyticsEvents::AdRevenue, MediationNetwork::GoogleAdMob,
                            AdmobManagerWrapper::RevenueOf(adValue), "USD", params);
}

}  // namespace freeride
