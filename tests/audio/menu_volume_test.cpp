// The menu's volume sliders: the master volume on both mixers and the music volume through the sound
// manager.
#include <gtest/gtest.h>

#include "audio/registration.h"
#include "audio/sound_manager.h"
#include "flow/menu_handler.h"
#include "flow/registration.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/registration.h"
#include "platform/engine/log.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

// One world with a menu, its two sliders and, unless a test leaves it out, a sound manager. Tests
// prepare settings and preferences, call Start to let the menu bind its sliders, then move a
// slider and compare mixers, log and store.
class MenuVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterAudioComponents(*ComponentRegistry::Instance());
    RegisterGameAudioComponents(*ComponentRegistry::Instance());
    RegisterFlowComponents(*ComponentRegistry::Instance());
    rcc = AddAudioMixer(world, "RCC_Mixer", {"MasterVolume"}, {"Master"});
    character = AddAudioMixer(world, "CharacterMixer", {"MasterVolume"}, {"Master"});
  }

  // `characterMixer` is pasted in as raw JSON: a mixer name needs its own quotes, and a bare null
  // leaves the reference empty. Without `soundManager` the scene has no such object at all. Both
  // sliders begin at 0.5, so any other value after the step was put there by the menu's start.
  void Start(bool soundManager = true, const std::string& characterMixer = "\"CharacterMixer\"") {
    std::string manager =
        soundManager ? R"({"name": "Sound", "components": [{"type": "SoundManager"}]},)" : "";
    world.LoadSceneFromJson("Menu",
                            R"({"objects": [)" + manager + R"(
      {"name": "Menu", "components": [{"type": "MenuHandler", "soundSlider": "SoundSlider",
        "musicSlider": "MusicSlider", "characterMixer": )" +
                                characterMixer + R"(}]},
      {"name": "SoundSlider", "components": [{"type": "Slider", "value": 0.5}]},
      {"name": "MusicSlider", "components": [{"type": "Slider", "value": 0.5}]}]})",
                            "Menu.json");
    world.Step();
  }
  Slider& Sound() { return *world.Find("SoundSlider")->GetComponent<Slider>(); }
  Slider& Music() { return *world.Find("MusicSlider")->GetComponent<Slider>(); }
  float Level(AudioMixer* m) {
    float v = 99;
    // The parameter must exist on the mixer; otherwise the 99 above comes back along with a failed
    // expectation.
    EXPECT_TRUE(m->GetFloat("MasterVolume", v));
    return v;
  }
  // -1 lies outside the 0..1 slider range, so a key that was never stored cannot look like a
  // stored volume.
  float Pref(const char* key) { return world.prefs().GetFloat(key, -1); }

  LogCapture log;
  World world;
  AudioMixer* rcc = nullptr;
  AudioMixer* character = nullptr;
};

TEST_F(MenuVolumeTest, NoStoredValueAppliesAndStoresFullVolume) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  // Both mixers start away from 0 dB, which proves that the start writes full volume to each of
  // them.
  rcc->SetFloat("MasterVolume", -20);
  character->SetFloat("MasterVolume", -20);
  Start();
  EXPECT_FLOAT_EQ(Sound().value(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "🔄 Loaded saved volume value: 1"));
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "🎚️ Applying slider value 1 → 0.00 dB to parameter 'MasterVolume'"));
  EXPECT_FLOAT_EQ(Level(rcc), 0);
  EXPECT_FLOAT_EQ(Level(character), 0);
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 1);
  EXPECT_FLOAT_EQ(SoundManager::Instance()->SfxVolume(), 1);
  EXPECT_FLOAT_EQ(Music().value(), 1) << "the music slider shows the sound manager's volume";
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(MenuVolumeTest, SlidersSetBothMixersAndStoreTheirValues) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  world.prefs().SetFloat("RCC_MasterVolume", 0.5f);
  Start();
  // The stored 0.5 is applied during the start, before any slider moves: -80 + 0.5 * 80 = -40.
  EXPECT_FLOAT_EQ(Level(rcc), -40);
  // Drops the start's own messages, so the lines checked next belong to the slide.
  log.Clear();
  ASSERT_TRUE(Sound().Slide(0.25f));
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "🎚️ Applying slider value 0.25 → -60.00 dB to parameter 'MasterVolume'"));
  EXPECT_TRUE(log.ContainsText("-60.00 dB")) << "the read-back level";
  EXPECT_FLOAT_EQ(Level(rcc), -60);
  EXPECT_FLOAT_EQ(Level(character), -60);
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.25f);
  // The sound slider drives the effects volume as well, through the sound manager; the test
  // without a manager finds this key missing.
  EXPECT_FLOAT_EQ(Pref("SfxVolume"), 0.25f);

  ASSERT_TRUE(Music().Slide(0.3f));
  EXPECT_FLOAT_EQ(Pref("MusicVolume"), 0.3f);
  // The music slider must leave the master volume where the sound slider put it.
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.25f);
}

TEST_F(MenuVolumeTest, WithoutASoundManagerTheMasterSliderStillWorks) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  Start(/*soundManager=*/false);
  // The mixers and the master preference do not depend on the sound manager; only the effects and
  // music volumes do.
  ASSERT_TRUE(Sound().Slide(0.5f));
  EXPECT_FLOAT_EQ(Level(rcc), -40);
  EXPECT_FLOAT_EQ(Level(character), -40);
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.5f);
  EXPECT_FALSE(world.prefs().HasKey("SfxVolume"));
  ASSERT_TRUE(Music().Slide(0.1f));
  EXPECT_FALSE(world.prefs().HasKey("MusicVolume")) << "the music slider stays unbound";
}

TEST_F(MenuVolumeTest, AMixerWithoutTheParameterWarnsAndStillStores) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  Start(true, "null");  // the character's mixer left out
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "⚠️ Exposed parameter 'MasterVolume' not found. Please verify the exposed parameter name "
      "in the audio mixer."));
  ASSERT_TRUE(Sound().Slide(0.75f));
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.75f);
  // -80 + 0.75 * 80 = -20: the missing character mixer does not keep the package's mixer from
  // being set.
  EXPECT_FLOAT_EQ(Level(rcc), -20);

  auto* menu = world.Find("Menu")->GetComponent<MenuHandler>();
  menu->characterMixer = character;
  // Neither mixer exposes this name. The call below must give one warning in total, not one for
  // each mixer, and still store 0.2.
  menu->exposedParameter = "Volume";
  log.Clear();
  menu->ApplyVolume(0.2f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.2f);

  // A stored or handed-over value that is no number never reaches the mixers or the store.
  menu->ApplyVolume(std::numeric_limits<float>::quiet_NaN());
  // The log was last cleared before the 0.2 call, so this single error belongs to the NaN, and the
  // 0.2 stored before it stays.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_FLOAT_EQ(Pref("RCC_MasterVolume"), 0.2f);
}

// Two ways to have no mixer: no settings at all, then settings that name no group. The order
// matters, since both rounds share one world and the first needs it without settings. Either way
// the menu logs one error and connects neither slider.
TEST_F(MenuVolumeTest, WithoutThePackageSettingsTheSlidersStayUnbound) {
  for (bool withSettings : {false, true}) {
    if (withSettings) AddVehicleSettings(world, {}, "");  // settings without a mixer group
    log.Clear();
    Start();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << withSettings;
    EXPECT_FALSE(log.ContainsText("Loaded saved volume value"));
    // The slide itself must succeed; only then do the missing keys below show that nothing listens
    // to the slider.
    ASSERT_TRUE(Sound().Slide(0.25f));
    ASSERT_TRUE(Music().Slide(0.25f));
    EXPECT_FALSE(world.prefs().HasKey("RCC_MasterVolume"));
    EXPECT_FALSE(world.prefs().HasKey("MusicVolume"));
    // The level the mixer has when nothing wrote to it; a bound slider at 0.25 would have made it
    // -60.
    EXPECT_FLOAT_EQ(Level(rcc), 0);
  }
}

}  // namespace
}  // namespace freeride
