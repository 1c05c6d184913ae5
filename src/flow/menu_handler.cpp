/*
 * Runs the main menu's buttons and volume sliders. Each panel button plays the click, asks for its
 * ad and swaps panels, while Play ends in a coroutine that loads the gameplay scene. Start binds
 * the sliders, and from then on a move of the sound slider goes through ApplyVolume, which sets
 * the effects volume and both mixers and then stores the value. The music slider goes to the sound
 * manager instead. Panels, sliders and the sound manager may each be absent; the steps that need
 * them are then skipped.
 */
#include "flow/menu_handler.h"

#include <cmath>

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
      .Field("soundSlider", &MenuHandler::soundSlider)
      .Field("musicSlider", &MenuHandler::musicSlider)
      .Field("characterMixer", &MenuHandler::characterMixer)
      .Field("exposedParameter", &MenuHandler::exposedParameter)
      .Field("minDB", &MenuHandler::minDB)
      .Field("maxDB", &MenuHandler::maxDB)
      .Op("Play", &MenuHandler::Play)
      .Op("Exit", &MenuHandler::Exit)
      .Op("Yes", &MenuHandler::Yes)
      .Op("No", &MenuHandler::No)
      .Op("SettingBtn", &MenuHandler::SettingBtn)
      .Op("SettingSaveBtn", &MenuHandler::SettingSaveBtn)
      .Op("MoreGames", &MenuHandler::MoreGames)
      .Op("ApplyVolume", &MenuHandler::ApplyVolume);
}

void MenuHandler::Start() {
  Zell_AdsManager::CheckNetworkConnection();
  Zell_AdsManager::ShowBanner();
  SetUpVolumeSliders();
}

// The sound manager lives from the splash on; a menu opened without it stays silent.
void MenuHandler::Click() {
  if (auto* sound = SoundManager::Instance()) sound->PlaySfx(sound->buttonClick);
}

void MenuHandler::Play() {
  Click();
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "menu_play_btn");
  StartRoutine(Loading());
}

Routine MenuHandler::Loading() {
  Show(loadingPanel, true);
  // The fill and the wait below both last 3 seconds; change them together, or the scene loads
  // before the bar is full or some time after.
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
  // Undoes Exit step by step: the adaptive banner shown with the panel goes when the panel does.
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
  // A missing setting and one that is not a string end the same way, with an error in the log and
  // no page opened.
  const Json* address = World::Get().Setting("store.moreGames");
  if (!address || !address->is_string()) {
    Log::Error("The store address of our other games (setting store.moreGames) is missing");
    return;
  }
  Application::OpenURL(address->get<std::string>());
}

// Without the package's settings or mixer group the sliders stay unbound: moving them would store a
// volume that nothing plays at.
void MenuHandler::SetUpVolumeSliders() {
  mixer = MasterVolume::PackageMixer();
  // Leaves the music slider unbound as well, since it is bound further down.
  if (!mixer) return;
  float saved = MasterVolume::LoadSaved();
  // The saved value goes in before the listener is added, so ApplyVolume runs once for it, through
  // the direct call below.
  if (auto* slider = soundSlider.get()) slider->SetValue(saved);
  Log::Info("🔄 Loaded saved volume value: {}", saved);
  ApplyVolume(saved);
  if (auto* slider = soundSlider.get())
    slider->onValueChanged.AddListener([self = Ref(this)](float value) {
      // The slider may still report a change when the menu is gone, so the listener looks the menu
      // up through its Ref each time.
      if (auto* menu = self.get()) menu->ApplyVolume(value);
    });
  // The sound manager stores the music volume itself.
  if (SoundManager::Instance()) {
    if (auto* slider = musicSlider.get()) {
      // Set before its listener is added, so showing the current volume does not send it back to
      // the manager.
      slider->SetValue(SoundManager::Instance()->MusicVolume());
      slider->onValueChanged.AddListener([sound = Ref(SoundManager::Instance())](float value) {
        if (auto* manager = sound.get()) manager->SetMusicVolume(value);
      });
    }
  }
}

void MenuHandler::ApplyVolume(float sliderValue) {
  // Stops NaN and infinities before they reach the mixers or the preference store.
  if (!std::isfinite(sliderValue)) {
    Log::Error("❌ Ignoring a master volume that is not a number");
    return;
  }
  AudioMixer* main = mixer.get();
  if (!main) {
    Log::Error("❌ Audio mixer not found!");
    return;
  }
  // The effects volume takes the slider value itself; only the mixers work in decibels.
  if (auto* sound = SoundManager::Instance()) sound->SetSfxVolume(sliderValue);
  float level = MasterVolume::ToDecibels(sliderValue, minDB, maxDB);
  Log::Info("🎚️ Applying slider value {} → {:.2f} dB to parameter '{}'", sliderValue, level,
            exposedParameter);
  // Both mixers must take the level: the character's is authored here and is part of success.
  AudioMixer* character = characterMixer.get();
  // The && runs left to right, so the character mixer is set only after the main one accepted the
  // parameter. A missing character mixer counts as a failure, even though the main mixer has its
  // new level by then.
  bool applied =
      main->SetFloat(exposedParameter, level) && character && character->SetFloat(exposedParameter, level);
  float readBack = 0;
  // Reads the level back from both mixers. readBack ends up holding the character mixer's value,
  // which is the one logged.
  bool read = main->GetFloat(exposedParameter, readBack) && character &&
              character->GetFloat(exposedParameter, readBack);
  if (applied && read) {
    Log::Info("✅ Mixer parameter '{}' set to {:.2f} dB", exposedParameter, readBack);
  } else {
    MasterVolume::WarnParameterMissing(exposedParameter);
  }
  // Stores the slider position, not the decibels, because SetUpVolumeSliders feeds the loaded
  // value straight back to the slider and through ApplyVolume.
  Prefs::SetFloat(MasterVolume::PrefKey, sliderValue);
  Prefs::Save();
}

}  // namespace freeride
