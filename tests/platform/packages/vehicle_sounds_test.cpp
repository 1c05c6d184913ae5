#include <gtest/gtest.h>

#include "platform/audio/audio_assets.h"
#include "platform/audio/registration.h"
#include "platform/engine/game_object.h"
#include "platform/engine/process_state.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/vehicle_sounds.h"

namespace freeride {
namespace {

class VehicleSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessState::ResetAll();
    RegisterAudioComponents(ComponentRegistry::Global());
    RegisterVehiclePackageComponents(ComponentRegistry::Global());
    LoadAudioAssets(world);
    AddVehicleSettings(world, {BehaviorPreset{"Drift", 0.5f, 0.05f, 0.1f, 45}}, "RCC_Mixer/Master");
    car = world.CreateObject("Car")->AddComponent<Vehicle>();
    car->tractionHelper = 0.05f;  // slides like the drift mode
    VehicleSceneManager::Instance().SetActivePlayerVehicle(car);
    world.Step();  // Start: the car makes its sounds
    world.Step();
    sounds = car->gameObject()->GetComponent<VehicleSounds>();
  }
  void TearDown() override { ProcessState::ResetAll(); }
  void Drive(bool on) { VehicleSceneManager::Instance().SetPlayerInControl(on); }
  size_t Doors() {
    size_t n = 0;
    for (auto& p : sounds->knocks()->history()) n += p.clip == "Door";
    return n;
  }

  World world;
  Vehicle* car = nullptr;
  VehicleSounds* sounds = nullptr;
};

TEST_F(VehicleSoundsTest, TheEngineRunsWhileDrivenFollowingRevolutionsAndPedal) {
  ASSERT_NE(sounds, nullptr);
  for (AudioSource* s : {sounds->engine(), sounds->skid(), sounds->knocks()}) {
    EXPECT_EQ(s->outputAudioMixerGroup.get(), world.FindAsset<AudioMixerGroup>("RCC_Mixer/Master"));
    EXPECT_EQ(s->spatialBlend, 1);
  }
  EXPECT_FALSE(sounds->engine()->isPlaying()) << "a parked car is silent";
  EXPECT_EQ(Doors(), 0u);

  Drive(true);
  world.Step();
  EXPECT_TRUE(sounds->engine()->isPlaying());
  EXPECT_EQ(Doors(), 1u) << "the driver got in";
  EXPECT_FLOAT_EQ(sounds->engine()->pitch, sounds->minEnginePitch) << "idle";
  EXPECT_FLOAT_EQ(sounds->engine()->volume(), sounds->idleEngineVolume);

  float lastPitch = sounds->engine()->pitch;
  car->SetThrottle(1);
  for (int i = 0; i < 60; ++i) world.Step();
  EXPECT_FLOAT_EQ(sounds->engine()->volume(), 1) << "full pedal";
  EXPECT_GT(sounds->engine()->pitch, lastPitch + 0.5f);
  EXPECT_LE(sounds->engine()->pitch, sounds->maxEnginePitch);

  Drive(false);
  world.Step();
  EXPECT_FALSE(sounds->engine()->isPlaying());
  EXPECT_EQ(Doors(), 2u) << "and out again";
}

TEST_F(VehicleSoundsTest, TyresSquealWithSidewaysSlipAndKnocksGrowWithTheImpulse) {
  Drive(true);
  car->SetThrottle(1);
  for (int i = 0; i < 180; ++i) world.Step();
  EXPECT_LT(car->sidewaysSlip(), sounds->skidStartSlip);
  EXPECT_FALSE(sounds->skid()->isPlaying()) << "driving straight";

  car->SetSteer(1);
  float loudest = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    const float expected = Mathf::Clamp01((car->sidewaysSlip() - sounds->skidStartSlip) /
                                          (sounds->skidFullSlip - sounds->skidStartSlip));
    ASSERT_FLOAT_EQ(sounds->skid()->volume(), expected) << i;
    loudest = std::max(loudest, expected);
  }
  EXPECT_GT(loudest, 0.3f) << "a drifting car slides";
  EXPECT_TRUE(sounds->skid()->isPlaying());
  car->SetSteer(0);
  car->SetThrottle(0);
  for (int i = 0; i < 120; ++i) world.Step();
  EXPECT_FALSE(sounds->skid()->isPlaying()) << "grip again";

  sounds->knocks()->ClearHistory();
  for (float impulse : {200.f, 2000.f, 8000.f, 50000.f, 0.f}) car->impacted.Raise(impulse);
  auto& knocks = sounds->knocks()->history();
  ASSERT_EQ(knocks.size(), 4u) << "no sound without a knock";
  EXPECT_NEAR(knocks[0].volumeScale, 0.158f, 1e-3);
  EXPECT_NEAR(knocks[1].volumeScale, 0.5f, 1e-3);
  EXPECT_EQ(knocks[2].volumeScale, 1);
  EXPECT_EQ(knocks[3].volumeScale, 1) << "no louder than full";
  for (auto& k : knocks) EXPECT_EQ(k.clip, "Impact");
}

}  // namespace
}  // namespace freeride
