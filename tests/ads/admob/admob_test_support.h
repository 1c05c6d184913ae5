// The AdMob side as the splash scene builds it: the mediation manager (kept idle: only its AdShown flag
// and banner bar are used here), the AdMob manager wrapper with its six controllers, and the
// rewarded-interstitial manager.
#pragma once

#include "ads/ad_network_test_support.h"
#include "ads/admob/admob_ads_manager.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/sdk/admob/admob_simulator.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "platform/sdk/analytics/design_event_service.h"

namespace freeride::ads_test {

// Gives AdMob tests a fixture that assembles the ad objects by hand and leaves a pointer to each
// in a member. A derived test calls BuildManagers first, since until then those pointers are null.
// That call gives each controller its own unit identifier and then, if asked, links the
// controllers to a wrapper. The identifiers differ in their last digit, so a load or show recorded
// by the simulator can be traced to one format.
inline constexpr const char* kAdmobAppOpen = "ca-app-pub-1111111111111111/1000000001";
inline constexpr const char* kAdmobInterstitial = "ca-app-pub-1111111111111111/1000000002";
inline constexpr const char* kAdmobRewarded = "ca-app-pub-1111111111111111/1000000003";
inline constexpr const char* kAdmobRewardedInter = "ca-app-pub-1111111111111111/1000000004";
inline constexpr const char* kAdmobBanner = "ca-app-pub-1111111111111111/1000000005";
inline constexpr const char* kAdmobMRec = "ca-app-pub-1111111111111111/1000000006";

class AdmobTest : public AdNetworkTest {
 protected:
  // Steps no frame itself, so the identifiers and links set after AddComponent are in place before
  // the first frame the test runs. Tests that pass false get the controllers on their own.
  void BuildManagers(bool withWrapper = true) {
    auto* managers = world->CreateObject("Managers");
    bar = world->CreateObject("BannerBar", managers->transform());
    bar->SetActive(false);
    mediation = managers->AddComponent<AdsManagerWrapper>();
    mediation->BannerBar = bar;
    mediation->SetEnabled(false);  // idle: no SDK of its own, no app-open on return
    auto* controllers = world->CreateObject("AdmobControllers", managers->transform());
    // Puts each controller on its own object under a common parent, so a test can disable or
    // destroy one without touching the others.
    auto child = [&](const char* name) { return world->CreateObject(name, controllers->transform()); };
    appOpen = child("AppOpen")->AddComponent<AppOpenController>();
    appOpen->AppOpenId = kAdmobAppOpen;
    interstitial = child("Interstitial")->AddComponent<InterstitialController>();
    interstitial->InterstitalID = kAdmobInterstitial;
    rewarded = child("Rewarded")->AddComponent<RewardedVideoController>();
    rewarded->RewardedID = kAdmobRewarded;
    rewardedInter = child("RewardedInterstitial")->AddComponent<RewardedInterstitialController>();
    rewardedInter->RewardedInitID = kAdmobRewardedInter;
    banner = child("Banner")->AddComponent<bannerController>();
    banner->BannerId = kAdmobBanner;
    mrec = child("MRec")->AddComponent<MediumRectBannerController>();
    mrec->MRecId = kAdmobMRec;
    // Leaves wrapper null, so such a test must not dereference it.
    if (!withWrapper) return;
    wrapper = managers->AddComponent<AdmobManagerWrapper>();
    wrapper->AppOpenController = appOpen;
    wrapper->InterstitialController = interstitial;
    wrapper->RewardedVideoController = rewarded;
    wrapper->RewardedInterstitialController = rewardedInter;
    wrapper->bannerController = banner;
    wrapper->MediumRectBannerController = mrec;
  }
  // Dereferences Instance() unchecked, so it needs a live simulator.
  admob::AdmobSimulator& sim() { return *admob::AdmobSimulator::Instance(); }
  AttributionSimulator& attribution() { return World::Get().System<AttributionSimulator>(); }

  // Plain observers: the world creates these objects, and a pointer dangles once its object is
  // destroyed.
  GameObject* bar = nullptr;
  AdsManagerWrapper* mediation = nullptr;
  AdmobManagerWrapper* wrapper = nullptr;
  AppOpenController* appOpen = nullptr;
  InterstitialController* interstitial = nullptr;
  RewardedVideoController* rewarded = nullptr;
  RewardedInterstitialController* rewardedInter = nullptr;
  bannerController* banner = nullptr;
  MediumRectBannerController* mrec = nullptr;
};

}  // namespace freeride::ads_test
