#include "flow/menu_handler.h"

#include "ads/zell_ads_manager.h"
#include "audio/sound_manager.h"
#include "platform/device/application.h"
#include "platform/engine/log.h"
#include "platform/tween/fill_amount.h"

namespace freeride {
namespace {
void Show(const Ref<GameObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}
}  // namespace

void MenuHandler::Describe(TypeTable<MenuHandler>& t) {
  t.Field("loadingPanel", &MenuHandler::loadingPanel)
      .Field("exitPanel", &MenuHandler::exitPanel)
      .Field("menuPanel", &MenuHandler::menuPanel)
      .Field("settingPanel", &MenuHandler::settingPanel)
      .Field("loadingFill", &MenuHandler::loadingFill)
      .Op("Play", &MenuHandler::Play)
      .Op("Exit", &MenuHandler::Exit)
      .Op("Yes", &MenuHandler::Yes)
      .Op("No", &MenuHandler::No)
      .Op("SettingBtn", &MenuHandler::SettingBtn)
      .Op("SettingSaveBtn", &MenuHandler::SettingSaveBtn)
      .Op("MoreGames", &MenuHandler::MoreGames);
}

void MenuHandler::Start() {
  Zell_AdsManager::CheckNetworkConnection();
  Zell_AdsManager::ShowBanner();
}

// The sound manager lives from the splash on; a menu opened without it stays silent.
void MenuHandler::Click() {
  if (auto* sound = SoundManager::Instance.get()) sound->PlaySfx(sound->buttonClick);
}

void MenuHandler::Play() {
  Click();
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "menu_play_btn");
  StartRoutine(Loading());
}

Routine MenuHandler::Loading() {
  Show(loadingPanel, true);
  if (auto* fill = loadingFill.get()) DOFillAmount(*fill, 1, 3);
  co_await Wait::Seconds(3);
  Scenes::Load("GamePlay");
}

void MenuHandler::Exit() {
  Click();
  Zell_AdsManager::ShowAdaptiveBanner();
  Show(exitPanel, true);
  Show(menuPanel, false);
}

void MenuHandler::Yes() {
  Click();
  Application::Quit();
}

void MenuHandler::No() {
  Click();
  Zell_AdsManager::HideAdaptiveBanner();
  Show(menuPanel, true);
  Show(exitPanel, false);
}

void MenuHandler::SettingBtn() {
  Click();
  Zell_AdsManager::ShowAdaptiveBanner();
  Show(menuPanel, false);
  Show(settingPanel, true);
}

void MenuHandler::SettingSaveBtn() {
  Click();
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "setting_save_btn");
  Zell_AdsManager::HideAdaptiveBanner();
  Show(menuPanel, true);
  Show(settingPanel, false);
}

void MenuHandler::MoreGames() {
  const Json* address = World::Get().Setting("store.moreGames");
  if (!address || !address->is_string()) {
    Log::Error("The store address of our other games (setting store.moreGames) is missing");
    return;
  }
  Application::OpenURL(address->get<std::string>());
}

}  // namespace freeride
