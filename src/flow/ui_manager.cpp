/*
 * Freezes play behind the pause panel and thaws it again on the three ways out: carrying on,
 * loading the gameplay scene afresh or going to the menu. Pause and its exits mirror each other:
 * what Pause switches on, the banner and the zero time scale, each exit undoes before it does its
 * own work.
 */
#include "flow/ui_manager.h"

#include "ads/zell_ads_manager.h"
#include "platform/engine/log.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "services/analytics_events.h"

namespace freeride {

void UIManager::Describe(TypeTable<UIManager>& t) {
  t.Field("pausePanel", &UIManager::pausePanel)
      .Op("Pause", &UIManager::Pause)
      .Op("Resume", &UIManager::Resume)
      .Op("Restart", &UIManager::Restart)
      .Op("Menu", &UIManager::Menu);
}

// Changes nothing: a missing settings object and a missing selection both end in the same warning.
void UIManager::Start() {
  auto* settings = VehicleSettings::Instance();
  const BehaviorPreset* preset = settings ? settings->SelectedBehavior() : nullptr;
  if (preset) {
    Log::Info("{}", preset->name);
  } else {
    Log::Warning("The vehicle physics settings have no selected behavior preset");
  }
}

void UIManager::Pause() {
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "pause_btn");
  Zell_AdsManager::ShowAdaptiveBanner();
  if (auto* p = pausePanel.get()) p->SetActive(true);
  Time::SetTimeScale(0);
}

// Every way out of the pause panel puts time back to 1 first, so no scene starts frozen.
void UIManager::Resume() {
  Zell_AdsManager::HideAdaptiveBanner();
  Time::SetTimeScale(1);
  if (auto* p = pausePanel.get()) p->SetActive(false);
  AnalyticsEvents::SendPairWithParameter(AnalyticsEvents::ResumeClicked);
}

// Leaves the panel's state alone, unlike Resume, because the scene is loaded again.
void UIManager::Restart() {
  Zell_AdsManager::HideAdaptiveBanner();
  Time::SetTimeScale(1);
  Scenes::Load("GamePlay");
  AnalyticsEvents::SendPairWithParameter(AnalyticsEvents::RestartClicked);
}

void UIManager::Menu() {
  Zell_AdsManager::HideAdaptiveBanner();
  Time::SetTimeScale(1);
  Scenes::Load("Menu");
  AnalyticsEvents::SendPairWithParameter(AnalyticsEvents::MenuClicked);
}

}  // namespace freeride
