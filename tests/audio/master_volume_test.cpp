/*
 * Checks the mapping from a slider position to decibels, then the component that applies the saved
 * master volume when a scene starts. The fixture holds one world with two mixers and a log
 * capture. Settings, stored values and starting levels have to be in place before Start, which
 * loads a one-object scene and steps the world once. The outcome is then read back from the log,
 * the mixers and the preferences.
 */
#include "audio/master_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/registration.h"
#include "audio/saved_master_volume_applier.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/registration.h"
#include "platform/engine/log.h"
#include "platform/packages/vehicle/vehicle_settings.h"

namespace freeride {
namespace {

// A position t gives minDB + t * (maxDB - minDB), with t first held to 0..1. So 0.5 between -40
// and 10 is -40 + 0.5 * 50 = -15, and 1.7 counts as 1.
TEST(MasterVolumeDecibels, LinearInDecibelsWithTheSliderClamped) {
  struct Case {
    float t, minDB, maxDB, expected;
  } cases[] = {
      {0, -80, 0, -80},     {0.25f, -80, 0, -60}, {0.5f, -80, 0, -40},  {1, -80, 0, 0},
      {-0.5f, -80, 0, -80}, {1.7f, -80, 0, 0},    {0.5f, -40, 10, -15},
  };
  for (auto c : cases) EXPECT_FLOAT_EQ(MasterVolume::ToDecibels(c.t, c.minDB, c.maxDB), c.expected) << c.t;
}

class SavedMasterVolumeApplierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioComponents(*ComponentRegistry::Instance());
    RegisterGameAudioComponents(*ComponentRegistry::Instance());
    // Both mixers expose the same parameter name, so a level written to the wrong one shows up.
    rcc = AddAudioMixer(world, "RCC_Mixer", {"MasterVolume"}, {"Master"});
    character = AddAudioMixer(world, "CharacterMixer", {"MasterVolume"}, {"Master"});
  }

  // `fields` is spliced in right after the component's type, so a non-empty value must begin with
  // a comma.
  void Start(const std::string& fields = "") {
    world.LoadSceneFromJson(
        "GamePlay",
        R"({"objects": [{"name": "Player", "components": [{"type": "SavedMasterVolumeApplier")" + fields +
            "}]}]}",
        "GamePlay.json");
    world.Step();
  }
  float Level(AudioMixer* m) {
    // 99 is no level these tests expect, so a failed read cannot pass for a real one.
    float v = 99;
    EXPECT_TRUE(m->GetFloat("MasterVolume", v));
    return v;
  }

  LogCapture log;
  World world;
  AudioMixer* rcc = nullptr;
  AudioMixer* character = nullptr;
};

TEST_F(SavedMasterVolumeApplierTest, AppliesTheStoredLevelToThePackageMixerOnly) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  world.prefs().SetFloat("RCC_MasterVolume", 0.25f);
  world.prefs().SetFloat("SfxVolume", 0.8f);
  // A level of its own for the mixer that must stay untouched; 0.25 on -80..0 gives the other -80
  // + 20 = -60.
  character->SetFloat("MasterVolume", -7);
  Start();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "🔄 Loaded saved volume: 0.25 → -60.00 dB"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "✅ Mixer parameter 'MasterVolume' applied successfully: -60.00 dB"));
  EXPECT_FLOAT_EQ(Level(rcc), -60);
  EXPECT_FLOAT_EQ(Level(character), -7);
  EXPECT_FLOAT_EQ(world.prefs().GetFloat("RCC_MasterVolume"), 0.25f);
  EXPECT_FLOAT_EQ(world.prefs().GetFloat("SfxVolume"), 0.8f);
}

TEST_F(SavedMasterVolumeApplierTest, MissingOrBrokenStoredValuesReadAsFullVolume) {
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  for (float stored : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    world.prefs().SetFloat("RCC_MasterVolume", stored);
    // Moved off 0 dB first, so the 0 read below can only come from the applier.
    rcc->SetFloat("MasterVolume", -33);
    log.Clear();
    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "🔄 Loaded saved volume: 1 → 0.00 dB")) << stored;
    EXPECT_FLOAT_EQ(Level(rcc), 0);
  }
  world.prefs().DeleteKey("RCC_MasterVolume");
  log.Clear();
  Start(R"(, "minDB": -60, "maxDB": 6)");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "🔄 Loaded saved volume: 1 → 6.00 dB"));
  // Falling back to full volume must not write the default into the store.
  EXPECT_FALSE(world.prefs().HasKey("RCC_MasterVolume"));
}

TEST_F(SavedMasterVolumeApplierTest, ReportsWhatIsMissing) {
  Start();  // no settings asset
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsText("vehicle-settings.json"));
  // Without a mixer to write to, the applier stops before it reports any stored level.
  EXPECT_FALSE(log.ContainsText("Loaded saved volume"));

  log.Clear();
  AddVehicleSettings(world, {}, "");
  Start();
  EXPECT_TRUE(log.ContainsText("Please assign one"));
  EXPECT_FALSE(log.ContainsText("Loaded saved volume"));

  log.Clear();
  AddVehicleSettings(world, {}, "RCC_Mixer/Master");
  Start(R"(, "exposedParameter": "Volume")");
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning,
                   "⚠️ Exposed parameter 'Volume' not found. Please verify the exposed parameter name in "
                   "the audio mixer."));
  EXPECT_FLOAT_EQ(Level(rcc), 0);
}

}  // namespace
}  // namespace freeride
