/*
 * Enters the timed in-game ads, the ad-break and the banner components in the registry, each under
 * its class name.
 */
#include "ads/placement_registration.h"

#include "ads/ad_break.h"
#include "ads/in_game_ads_manager.h"
#include "ads/react_banner.h"

namespace freeride {

void RegisterAdPlacementComponents(ComponentRegistry& registry) {
  registry.Register<InGameAdsManager>("InGameAdsManager");
  registry.Register<AdBreak>("AdBreak");
  registry.Register<ReactBanner>("ReactBanner");
}

}  // namespace freeride
