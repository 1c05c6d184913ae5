#include "ads/ad_networks_registration.h"

#include "ads/admob/admob_ads_manager.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/engine/process_state.h"

namespace freeride {

void RegisterAdNetworkComponents(ComponentRegistry& registry) {
  registry.Register<AdsManagerWrapper>("AdsManagerWrapper");
  registry.Register<AdmobManagerWrapper>("AdmobManagerWrapper");
  registry.Register<AdmobAdsManager>("AdmobAdsManager");
  registry.Register<AppOpenController>("AppOpenController");
  registry.Register<InterstitialController>("InterstitialController");
  registry.Register<RewardedVideoController>("RewardedVideoController");
  registry.Register<RewardedInterstitialController>("RewardedInterstitialController");
  registry.Register<bannerController>("bannerController");
  registry.Register<MediumRectBannerController>("MediumRectBannerController");
  // The simulated networks and their settings stand for the outside world and are not reset here.
  ProcessState::AddReset("ads.networks", [] {
    AdsManagerWrapper::ResetStatics();
    AdmobManagerWrapper::ResetStatics();
    AdmobAdsManager::ResetStatics();
  });
}

}  // namespace freeride
