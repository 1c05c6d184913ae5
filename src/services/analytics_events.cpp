/*
 * Builds event names and sends them to two analytics services. The name builders only return text;
 * nothing is reported until a sender gets it.
 */
#include "services/analytics_events.h"

#include <fmt/format.h>

#include "platform/sdk/analytics/design_event_service.h"
#include "services/firebase_analytics.h"

namespace freeride::AnalyticsEvents {

void SendPair(const std::string& name) {
  // Without a live instance the log echo inside Event is lost too. With one that is not ready, the
  // Firebase half is dropped while the design event still goes out.
  if (FirebaseAnalytics::Instance()) FirebaseAnalytics::Event(name);
  DesignEvents::NewDesignEvent(name);
}

void SendPairWithParameter(const std::string& name) {
  if (FirebaseAnalytics::Instance()) FirebaseAnalytics::Event(name, name, name);
  DesignEvents::NewDesignEvent(name);
}

std::string InterstitialShownOn(const std::string& eventName) {
  return "interstitial_shown_on_" + eventName;
}
std::string SelectedCar(int carIndex) {
  return fmt::format("selected_car_{}", carIndex + 1);
}
// The shift to one-based happens here, so callers pass the raw index: 2 with "rewarded" gives
// vehicle_3_unlock_rewarded.
std::string VehicleUnlock(int carIndex, const std::string& source) {
  return fmt::format("vehicle_{}_unlock_{}", carIndex + 1, source);
}
std::string SelectedTyre(int tyreIndex) {
  return fmt::format("selected_tyre_{}", tyreIndex + 1);
}
std::string TyreUnlock(int tyreIndex, const std::string& source) {
  return fmt::format("tyre_{}_unlock_{}", tyreIndex + 1, source);
}
std::string SelectedMode(int modeIndex) {
  return fmt::format("selected_mode_{}", modeIndex + 1);
}
std::string ModeUnlock(int modeIndex, const std::string& source) {
  return fmt::format("mode_{}_unlock_{}", modeIndex + 1, source);
}
std::string SelectedClothing(const std::string& clothingType) {
  return "selected_btn_" + clothingType;
}
std::string ClothingUnlock(const std::string& clothingType) {
  return "unlock_btn_" + clothingType + "_rewarded";
}
// No shift here, unlike the index builders: 2 stays 2.
std::string SelectedItem(const std::string& clothingType, int variation) {
  return fmt::format("selected item: {}_{}", clothingType, variation);
}

}  // namespace freeride::AnalyticsEvents
