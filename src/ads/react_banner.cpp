/*
 * Shows the adaptive banner while the component is enabled; both disabling and destroying it ask
 * Zell_AdsManager to hide the banner again.
 */
#include "ads/react_banner.h"

#include "ads/zell_ads_manager.h"
#include "platform/engine/log.h"

namespace freeride {

void ReactBanner::OnEnable() {
  Zell_AdsManager::ShowAdaptiveBanner();
  Log::Info("Banner Active");
}

void ReactBanner::OnDisable() {
  Zell_AdsManager::HideAdaptiveBanner();
  Log::Info("Banner unactive");
}

void ReactBanner::OnDestroy() {
  Zell_AdsManager::HideAdaptiveBanner();
  Log::Info("Banner destroy");
}

}  // namespace freeride
