/*
 * Decides for each ad request whether it goes ahead and which of two providers serves it. A
 * request passes some of the memory, network and store checks, then the store's HideAllAds and
 * CanShow switches; a UseAdmob switch finally picks between an AdMob controller and the mediation
 * manager. A failed check ends the request early, with false from the queries and no ad from the
 * show methods. Nothing about the switches is kept here: they are read from the store on each
 * call, so a changed value counts from the next request.
 */
#include "ads/ad_placement_gating.h"

#include "ads/admob/admob_ads_manager.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/admob/app_open_controller.h"
#include "ads/admob/banner_controller.h"
#include "ads/admob/interstitial_controller.h"
#include "ads/admob/medium_rect_banner_controller.h"
#include "ads/admob/rewarded_video_controller.h"
#include "ads/ads_manager_wrapper.h"
#include "ads/in_game_ads_manager.h"
#include "health/check_memory_state.h"
#include "platform/device/application.h"
#include "platform/engine/log.h"
#include "services/analytics_events.h"
#include "services/remote_config_manager.h"

namespace freeride {
namespace {
// Null when there is no mediation manager, and silent about it. Callers test the result
// themselves; HandOffManager is the variant that also reports the absence.
AdsManagerWrapper* Mediation() {
  return AdsManagerWrapper::Instance();
}
}  // namespace

// Logs each distinct message once for the life of this object: insert's second is true only when
// the text was not yet in the set. A gate asked every frame therefore leaves one line, not
// thousands. The text is the key, so messages that name different operations are reported
// separately.
void AdPlacementGating::ConfigurationError(const std::string& message) {
  if (reported_.insert(message).second) Log::Error("{}", message);
}

// Fails closed: a missing front or a check that throws counts as a refusal, so the ad is declined
// rather than shown with the memory state unknown.
bool AdPlacementGating::MemoryGate() {
  auto* front = CheckMemoryState::Instance();
  if (!front) {
    ConfigurationError("Ad gating: no memory-state front (CheckMemoryState); full-screen ads are declined");
    return false;
  }
  // The check runs before the state is read below, so the answer rests on the state it leaves
  // behind. An exception stops here and does not reach the game code that asked for an ad; unlike
  // a configuration error, it is logged each time.
  try {
    front->CheckMemory();
  } catch (const std::exception& e) {
    Log::Error("Ad gating: the memory check failed: {}", e.what());
    return false;
  }
  return front->_memorystate != MemoryAdvisor::MemoryState::Critical;
}

// May return null. The callers that use this directly treat a missing store as a quiet refusal,
// while RequiredStore reports it.
RemoteConfigManager* AdPlacementGating::StoreGate() {
  return RemoteConfigManager::Instance();
}

// The stored flag hides ads, so it is inverted here: HideAllAds true gives false, and the caller
// stops.
bool AdPlacementGating::MasterGate(RemoteConfigManager& store) {
  return !store.GetRemoteConfigBoolValue(AD_Placeholders::HideAllAds);
}

bool AdPlacementGating::Switch(RemoteConfigManager& store, AD_Placeholders p) {
  return store.GetRemoteConfigBoolValue(p);
}

// The operation name becomes part of the message, so a missing store is reported once for each
// operation that needs it. The caller still has to handle the null.
RemoteConfigManager* AdPlacementGating::RequiredStore(const char* operation) {
  auto* store = StoreGate();
  if (!store)
    ConfigurationError(std::string("Ad gating: ") + operation + " needs the remote configuration store");
  return store;
}

// AdMob ads need the mediation manager too, because its AdShown flag is set once they have been
// handed over. Callers fetch it before showing anything, so an ad is not started when there is
// nowhere to record it.
AdsManagerWrapper* AdPlacementGating::HandOffManager(const char* operation) {
  auto* m = Mediation();
  if (!m)
    ConfigurationError(std::string("Ad gating: ") + operation +
                       " needs the mediation ad manager (AdsManagerWrapper); the ad is declined");
  return m;
}

// Finds the wrapper's controller for type T, or reports the gap and returns null. The format text
// only words the message; T alone decides which controller is returned.
template <class T>
T* AdPlacementGating::AdmobController(const char* format) {
  auto* wrapper = AdmobManagerWrapper::Instance();
  T* controller = nullptr;
  if (wrapper) {
    // The choice is made at compile time, since the fields have unrelated pointer types and only
    // the matching assignment may be compiled. The wrapper's fields carry the same names as their
    // types. A T without a branch here would compile, stay null and be reported as missing, so a
    // new format needs its own line.
    if constexpr (std::is_same_v<T, InterstitialController>)
      controller = wrapper->InterstitialController.get();
    if constexpr (std::is_same_v<T, RewardedVideoController>)
      controller = wrapper->RewardedVideoController.get();
    if constexpr (std::is_same_v<T, bannerController>) controller = wrapper->bannerController.get();
    if constexpr (std::is_same_v<T, MediumRectBannerController>)
      controller = wrapper->MediumRectBannerController.get();
    if constexpr (std::is_same_v<T, AppOpenController>) controller = wrapper->AppOpenController.get();
  }
  if (!controller)
    ConfigurationError(std::string("Ad gating: AdMob is selected for ") + format +
                       " but its ad manager or controller is missing; the request is declined");
  return controller;
}

// Only carrier data and a local network count as online; any other reachability value is treated
// as offline.
bool AdPlacementGating::IsInternetAvailable() {
  auto r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

// Checks run from general to specific: memory, network, store, HideAllAds, the interstitial
// switch, then the placement's own switch. The earlier ones end the request with nothing shown,
// while a placement that is off gets a banner instead.
void AdPlacementGating::ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive,
                                         const std::string& eventName) {
  if (!MemoryGate() || !NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store) || !Switch(*store, AD_Placeholders::CanShowInterstitial)) return;
  if (!Switch(*store, sequenceID)) {
    ShowBanner();
    return;
  }
  bool useAdmob = Switch(*store, AD_Placeholders::UseAdmobInterstitial);
  // IsInterstitialLoaded reads the same UseAdmobInterstitial switch, so the answer concerns the
  // provider chosen in the line above.
  bool loaded = IsInterstitialLoaded();
  if (useAdmob) {
    if (loaded) {
      // Both lookups are made before either is tested, so if both are missing, both are reported
      // in one pass.
      auto* controller = AdmobController<InterstitialController>("interstitials");
      auto* mediation = HandOffManager("an AdMob interstitial");
      if (controller && mediation) {
        controller->ShowInterstitialAd();
        mediation->AdShown = true;
      }
    }
  } else if (loaded) {
    auto* mediation = Mediation();  // loaded on this path means it exists
    // The preference acts as a one-time mark: the first mediated interstitial writes 1 and saves
    // it at once, and later ones find 1 and skip the write.
    if (Prefs::GetInt("StartShowAppOpen", 0) == 0) {
      Prefs::SetInt("StartShowAppOpen", 1);
      Prefs::Save();
    }
    mediation->ShowInterstitial();
    mediation->AdShown = true;
    Log::Info("Interstial");
  } else {
    // The adaptive banner stands in for a mediated interstitial that is not loaded, if the caller
    // asked for it. It goes through its own switches, so it may still be declined.
    if (showAdaptive) ShowAdaptiveBanner();
    Log::Info("Ads Instance Not Found! Interstitial Not Available");
  }
  AnalyticsEvents::SendPairWithParameter(AnalyticsEvents::InterstitialShownOn(eventName));
}

// Asks only the provider currently selected: with UseAdmobInterstitial on, an interstitial loaded
// by mediation does not count, and the reverse.
bool AdPlacementGating::IsInterstitialLoaded() {
  auto* store = RequiredStore("IsInterstitialLoaded");
  if (!store) return false;
  if (Switch(*store, AD_Placeholders::UseAdmobInterstitial)) {
    auto* controller = AdmobController<InterstitialController>("interstitials");
    return controller && controller->IsAdmobInterstitialAvailable();
  }
  auto* mediation = Mediation();
  return mediation && mediation->isInterStitialAvailable();
}

void AdPlacementGating::ShowBanner() {
  if (!NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store)) return;
  if (!Switch(*store, AD_Placeholders::CanShowBanner)) {
    Log::Info("No Banner Ads To Show");
    return;
  }
  if (!Switch(*store, AD_Placeholders::UseAdmobBanner)) {
    if (auto* mediation = Mediation()) {
      mediation->ShowBanner(BannerPosition::TopCenter);
    } else {
      // Also reached from ShowInterstitial when a placement is off, so the network and store are
      // checked again here for direct callers.
      Log::Info("NO Banner Ads Or Instance Found");
    }
  } else if (auto* banner = AdmobController<bannerController>("banners"); banner && !banner->bannerShowing) {
    // The bar is switched on before the banner is loaded, and both it and the mediation manager
    // are optional here: without them the banner still loads. A banner already showing never gets
    // this far, which avoids loading it twice.
    if (auto* mediation = Mediation())
      if (auto* bar = mediation->BannerBar.get()) bar->SetActive(true);
    banner->LoadAd();
  }
  Log::Info("Banner Ads Shown");
}

// The same request means a different ad for each provider: a medium rectangle from AdMob, or a
// rectangular banner at the bottom left from mediation.
void AdPlacementGating::ShowAdaptiveBanner() {
  if (!NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store)) return;
  if (!Switch(*store, AD_Placeholders::CanShowAdaptiveBanner)) {
    Log::Info("No Banner Ads To Show");
  } else if (Switch(*store, AD_Placeholders::UseAdmobAdaptive)) {
    if (auto* mrec = AdmobController<MediumRectBannerController>("adaptive banners")) mrec->ShowMRec();
  } else if (auto* mediation = Mediation()) {
    mediation->ShowRectBanner(BannerPosition::BottomLeft);
  } else {
    Log::Info("NO Banner Ads Or Instance Found");
  }
}

// Neither the network nor HideAllAds is consulted, so a banner put up earlier can still be taken
// down once the device is offline or ads have been turned off.
void AdPlacementGating::HideAdaptiveBanner() {
  auto* store = StoreGate();
  if (!store) return;
  if (!Switch(*store, AD_Placeholders::CanShowAdaptiveBanner)) {
    Log::Info("No Banner Ads to Hide");
  } else if (Switch(*store, AD_Placeholders::UseAdmobAdaptive)) {
    if (auto* mrec = AdmobController<MediumRectBannerController>("adaptive banners")) mrec->HideMRec();
  } else if (auto* mediation = Mediation()) {
    mediation->HideRectBanner();
  } else {
    Log::Info("NO Banner Ads to Hide Or Instance Found");
  }
}

bool AdPlacementGating::IsRewardedVideoAvailable() {
  if (!NetworkGate()) return false;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store) || !Switch(*store, AD_Placeholders::CanShowRewarded)) return false;
  if (Switch(*store, AD_Placeholders::UseAdmobRewarded)) {
    auto* controller = AdmobController<RewardedVideoController>("rewarded videos");
    return controller && controller->IsAdmobRewardedAdAvailable();
  }
  auto* mediation = Mediation();
  return mediation && mediation->IsRewardedVideoAvailable();
}

void AdPlacementGating::ShowRewardedVideo(RewardCallback rewardedFuction) {
  if (!MemoryGate() || !NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !Switch(*store, AD_Placeholders::CanShowRewarded) || !MasterGate(*store)) return;
  AdsManagerWrapper* mediation = nullptr;
  if (Switch(*store, AD_Placeholders::UseAdmobRewarded)) {
    // Only the AdMob path asks for availability first; the mediation manager is handed the request
    // and the callback directly.
    if (!IsRewardedVideoAvailable()) return;
    auto* controller = AdmobController<RewardedVideoController>("rewarded videos");
    mediation = HandOffManager("an AdMob rewarded video");
    if (!controller || !mediation) return;
    controller->ShowRewardedAd(std::move(rewardedFuction));
  } else {
    mediation = Mediation();
    if (!mediation) {
      Log::Info("Ads Instance Not Found!");
      return;
    }
    mediation->ShowRewardedVideo(std::move(rewardedFuction));
  }
  // Not null here, as both branches return early without a manager. The two calls below return
  // references, so the assignments restart both in-game ad counters from zero after a rewarded
  // video has been requested.
  mediation->AdShown = true;
  Zell_AdsManager::AdLapsedTime() = 0;
  Zell_AdsManager::GamesAdLapsedTime() = 0;
}

void AdPlacementGating::RequestRewardVideo() {
  auto* store = RequiredStore("RequestRewardVideo");
  if (!store) return;
  if (Switch(*store, AD_Placeholders::UseAdmobRewarded)) {
    if (auto* controller = AdmobController<RewardedVideoController>("rewarded videos"))
      controller->LoadRewardedAd();
  } else if (auto* mediation = Mediation()) {
    mediation->LoadRewardedAd();
  }
}

// Two switches must agree: CanShowAppOpen for the format and sequenceID for this placement. The
// null test on the store comes first because the later terms dereference it.
void AdPlacementGating::ShowAppOpen(AD_Placeholders sequenceID) {
  if (!NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store) || !Switch(*store, AD_Placeholders::CanShowAppOpen) ||
      !Switch(*store, sequenceID))
    return;
  if (Switch(*store, AD_Placeholders::UseAdmobAppOpen)) {
    if (auto* controller = AdmobController<AppOpenController>("app-open ads")) controller->ShowAppOpenAd();
  } else if (auto* mediation = Mediation()) {
    mediation->ShowAppOpen();
  }
}

// Takes no placement, so true does not promise that ShowAppOpen will show one: the placement's own
// switch may still refuse. For AdMob, ready means that the controller holds an ad object.
bool AdPlacementGating::IsAppOpenReady() {
  if (!NetworkGate()) return false;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store) || !Switch(*store, AD_Placeholders::CanShowAppOpen)) return false;
  if (Switch(*store, AD_Placeholders::UseAdmobAppOpen)) {
    auto* controller = AdmobController<AppOpenController>("app-open ads");
    return controller && controller->appOpenAd != nullptr;
  }
  auto* mediation = Mediation();
  return mediation && mediation->isAppOpenReady();
}

void AdPlacementGating::LoadInterstaitial() {
  if (auto* mediation = Mediation()) mediation->LoadInterstitial();
}

void AdPlacementGating::RequestRewardedInterstitial() {
  if (!NetworkGate()) return;
  auto* store = StoreGate();
  if (!store || !Switch(*store, AD_Placeholders::CanShowRewardedInterstitial)) return;
  if (auto* manager = AdmobAdsManager::Instance()) manager->RequestAdmobRewardedInterstitial();
}

// Only the IsLoaded state counts as available, so an ad in any other state, or a missing manager,
// gives false.
bool AdPlacementGating::IsRewardedInterstitialAvailable() {
  if (!NetworkGate()) return false;
  auto* store = StoreGate();
  if (!store || !MasterGate(*store) || !Switch(*store, AD_Placeholders::CanShowRewardedInterstitial))
    return false;
  auto* manager = AdmobAdsManager::Instance();
  return manager && manager->rewardedInterstitialViewState == AdsViewState::IsLoaded;
}

// Served by the AdMob manager alone, with no provider switch. If a check fails or a manager is
// missing, the method returns without calling either callback, so callers must not wait for one.
void AdPlacementGating::ShowRewardedInterstitial(RewardCallback rewardedFuction, RewardCallback SkipFunction,
                                                 RewardCallback /*claimBtnFunction: not passed on*/) {
  if (!MemoryGate() || !StoreGate()) return;
  auto* manager = AdmobAdsManager::Instance();
  if (!manager) {
    Log::Info("Ads Instance Not Found!");
    return;
  }
  auto* mediation = HandOffManager("a rewarded interstitial");
  if (!mediation) return;
  manager->ShowRewardedInterstitialAd(std::move(rewardedFuction), std::move(SkipFunction), nullptr);
  mediation->AdShown = true;
}

void AdPlacementGating::CheckNetworkConnection() {
  if (auto* mediation = Mediation()) mediation->CheckNetworkConnection();
}

void AdPlacementGating::ShowInGameInterstitial(const std::string& status) {
  InGameAdsManager::TimedInterstitial(status);
}

}  // namespace freeride
