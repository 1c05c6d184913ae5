/*
 * Brings up the AdMob SDK once for the surviving copy of this component and starts the first loads
 * from the SDK's completion callback. OnEnable settles which copy survives, Start configures and
 * initialises the SDK, and the app-open, interstitial, rewarded video and rewarded interstitial
 * controllers are then told to load. Paid events come back here to be converted from micro-units
 * and logged to attribution.
 */
#include "ads/admob/admob_manager_wrapper.h"

#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "services/analytics_events.h"

namespace freeride {

AdmobManagerWrapper* AdmobManagerWrapper::Instance() {
  // Does not search the scene: before a copy has been enabled this is null, so callers must check.
  return InstanceOf<AdmobManagerWrapper>();
}

void AdmobManagerWrapper::Describe(TypeTable<AdmobManagerWrapper>& t) {
  t.Field("AppOpenController", &AdmobManagerWrapper::AppOpenController)
      .Field("bannerController", &AdmobManagerWrapper::bannerController)
      .Field("MediumRectBannerController", &AdmobManagerWrapper::MediumRectBannerController)
      .Field("InterstitialController", &AdmobManagerWrapper::InterstitialController)
      .Field("RewardedVideoController", &AdmobManagerWrapper::RewardedVideoController)
      .Field("RewardedInterstitialController", &AdmobManagerWrapper::RewardedInterstitialController);
}

void AdmobManagerWrapper::OnEnable() {
  ClaimInstanceOrDestroy(this, KeepAcrossLoads::Yes);
}

void AdmobManagerWrapper::Start() {
  if (Instance() != this) return;  // a second copy on its way out
  admob::RequestConfiguration configuration;
  configuration.TestDeviceIds = {"SIMULATOR"};
  admob::MobileAds::SetRequestConfiguration(configuration);
  // The controllers touch scene objects and the reward callbacks change the game: their events must
  // arrive on the main thread.
  admob::MobileAds::SetRaiseAdEventsOnMainThread(true);
  // The handle lets a late answer from the SDK be ignored once this component is gone.
  admob::MobileAds::Initialize([self = Ref(this)](const admob::InitializationStatus&) {
    if (auto* me = self.get()) me->OnInitializationComplete();
  });
}

void AdmobManagerWrapper::OnInitializationComplete() {
  Initialized = true;
  // Each controller is checked on its own, so one missing reference is logged and the remaining
  // loads still start. The two banner controllers get no load here.
  if (auto* c = AppOpenController.get()) {
    c->LoadAppOpenAd();
  } else {
    Log::Error("AdmobManagerWrapper: the app-open controller is not set");
  }
  if (auto* c = InterstitialController.get()) {
    c->LoadInterstitialAd();
  } else {
    Log::Error("AdmobManagerWrapper: the interstitial controller is not set");
  }
  if (auto* c = RewardedVideoController.get()) {
    c->LoadRewardedAd();
  } else {
    Log::Error("AdmobManagerWrapper: the rewarded video controller is not set");
  }
  if (auto* c = RewardedInterstitialController.get()) {
    c->LoadRewardedInterstitialAd();
  } else {
    Log::Error("AdmobManagerWrapper: the rewarded interstitial controller is not set");
  }
}

void AdmobManagerWrapper::SendPaidEvent(const admob::AdValue* adValue, const std::string& adUnitIt) {
  SendAppsflyerRevenueEvent(adValue, adUnitIt);
}

double AdmobManagerWrapper::RevenueOf(const admob::AdValue& adValue) {
  // A value of 2,500,000 gives 2.5. Single precision holds whole numbers exactly only up to
  // 16,777,216, so larger micro amounts may be rounded slightly before the division.
  return static_cast<double>(static_cast<float>(adValue.Value) / 1000000.0f);
}

void AdmobManagerWrapper::SendAppsflyerRevenueEvent(const admob::AdValue* adValue,
                                                    const std::string& adUnitIt) {
  if (!adValue) return;
  AdRevenueParams params{{"ad_unit", adUnitIt}, {"ad_type", admob::AdValue::TypeName}};
  Attribution::LogAdRevenue(AnalyticsEvents::AdRevenue, MediationNetwork::GoogleAdMob, RevenueOf(*adValue),
                            "USD", params);
}

}  // namespace freeride
