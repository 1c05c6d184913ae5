/*
 * Keeps both ad clocks in one World-local slot, so they start at 0 with each World, and supplies
 * the gate code that needs full definitions.
 */
#include "ads/zell_ads_manager.h"

#include "ads/ad_placement_gating.h"

#include "platform/device/application.h"

namespace freeride {

namespace {
struct LapsedTimes {
  float ads = 0, gamesAds = 0;
};
}  // namespace

float& Zell_AdsManager::AdLapsedTime() {
  return World::Get().Local<LapsedTimes>().ads;
}
float& Zell_AdsManager::GamesAdLapsedTime() {
  return World::Get().Local<LapsedTimes>().gamesAds;
}

bool DecliningAdGate::IsInternetAvailable() {
  auto r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

// A new slot starts out with an AdPlacementGating as its gate.
AdGateSlot::AdGateSlot() : gate_(std::make_unique<AdPlacementGating>()) {}

}  // namespace freeride
