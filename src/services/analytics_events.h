// Reported actions and the names the game reports them under. A reported action is an event pair: the
// analytics event through FirebaseAnalytics::Event (only while FirebaseAnalytics::Instance() is live),
// then, always, the design event with the same identifier.
#pragma once

#include <string>

namespace freeride::AnalyticsEvents {

// The pair with an analytics event without parameters (garage, tyres, modes, outfit).
void SendPair(const std::string& name);
// The pair with one analytics parameter whose name and value are the event name too (pause panel,
// interstitial gate).
void SendPairWithParameter(const std::string& name);

// ---- the catalogue; indices are zero-based here and reported one-based
inline constexpr const char* ResumeClicked = "resume_btn_clicked";
inline constexpr const char* RestartClicked = "restart_btn_clicked";
inline constexpr const char* MenuClicked = "menu_btn_clicked";
inline constexpr const char* UnlockRewarded = "rewarded";  // the one unlock source
inline constexpr const char* AdImpression = "ad_impression";
inline constexpr const char* AdRevenue = "af_ad_revenue";
inline constexpr const char* AdValueErrorPrefix = "AdValueError: ";

std::string InterstitialShownOn(const std::string& eventName);       // interstitial_shown_on_NAME
std::string SelectedCar(int carIndex);                               // selected_car_1
std::string VehicleUnlock(int carIndex, const std::string& source);  // vehicle_3_unlock_rewarded
std::string SelectedTyre(int tyreIndex);                             // selected_tyre_1
std::string TyreUnlock(int tyreIndex, const std::string& source);    // tyre_2_unlock_rewarded
std::string SelectedMode(int modeIndex);                             // selected_mode_1
std::string ModeUnlock(int modeIndex, const std::string& source);    // mode_2_unlock_rewarded
std::string SelectedClothing(const std::string& clothingType);       // selected_btn_Cap
std::string ClothingUnlock(const std::string& clothingType);         // unlock_btn_Shorts_rewarded
// `variation` is reported as given: the selected index plus one, or 0 without a valid selection.
std::string SelectedItem(const std::string& clothingType, int variation);  // selected item: Jeanz_2

}  // namespace freeride::AnalyticsEvents
