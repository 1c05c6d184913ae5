// The main menu: Play (a loading panel, then the gameplay scene), settings, the store link and the exit
// confirmation. Every screen change asks for the ad that belongs to it. The settings panel's sliders set
// the master volume (stored, and set in decibels on the package and character mixers) and the music volume.
#pragma once

#include <string>

#include "audio/master_volume.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine/world.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace freeride {

class MenuHandler : public Component {
 public:
  Ref<GameObject> loadingPanel, exitPanel, menuPanel, settingPanel;
  Ref<Image> loadingFill;

  // The volume half: authored sliders and mixer, the exposed parameter and the decibel range.
  Ref<Slider> soundSlider, musicSlider;
  Ref<AudioMixer> characterMixer;
  std::string exposedParameter = MasterVolume::DefaultParameter;
  float minDB = MasterVolume::DefaultMinDB;
  float maxDB = MasterVolume::DefaultMaxDB;
  Ref<AudioMixer> mixer;  // set at start-up: the mixer that owns the vehicle package's group

  void Play();
  void Exit();
  void Yes();
  void No();
  void SettingBtn();
  void SettingSaveBtn();
  void MoreGames();

  // Applies and stores a master volume; the sound slider's change listener.
  void ApplyVolume(float sliderValue);

  static void Describe(TypeTable<MenuHandler>& t);

 protected:
  void Start() override;

 private:
  void Click();
  void SetUpVolumeSliders();
  Routine Loading();
};

}  // namespace freeride
