/*
 * Ties nine type names to the C++ classes built for them, in whichever registry the caller passes.
 * Each string matches its class name, lower-case bannerController included, and is what scene data
 * refers to, so renaming a class must not silently change its string.
 */
#include "ads/ad_networks_registration.h"

#include "ads/admob/admob_ads_manager.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"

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
}

}  // namespace freeride
