#include "ads/zell_ads_manager.h"

#include "ads/ad_placement_gating.h"

#include "platform/device/application.h"

namespace freeride {

float Zell_AdsManager::AdLapsedTime = 0;
float Zell_AdsManager::GamesAdLapsedTime = 0;

void Zell_AdsManager::ResetStatics() {
  AdLapsedTime = 0;
  GamesAdLapsedTime = 0;
}

bool DecliningAdGate::IsInternetAvailable() {
  auto r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

AdGateSlot::AdGateSlot() : gate_(std::make_unique<AdPlacementGating>()) {}

}  // namespace freeride
