// The car's sounds on a real car: the gameplay scene's cars driven on the physics, heard through their
// sources' state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/registration.h"
#include "helpers/driving_scene.h"
#include "platform/audio/audio_assets.h"
#include "platform/engine/game_object.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/vehicle_sounds.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

// Drives real cars through the physics and checks the sounds by reading source state and play
// history instead of listening. Load puts a car in the world, sets whether the player is driving
// and steps twice before fetching the sounds, so it must run before a test touches car, body or
// sounds. Steps then moves physics and sounds on together, and the tests compare volume, pitch and
// recorded knocks with the car's state after the same step. The last test skips the collision and
// raises the car's impact event itself.
class VehicleSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllComponents(*ComponentRegistry::Instance());
    LoadAudioAssets(world);
  }

  // `name`, with the player at its wheel or not, once its sounds are made.
  void Load(const std::string& name, const Json& extra = Json::array(), bool driven = true) {
    car = test::LoadDrivenCar(world, name, extra);
    Drive(driven);
    body = car->gameObject()->GetComponent<Rigidbody>();
    Steps(2);
    sounds = car->gameObject()->GetComponent<VehicleSounds>();
    ASSERT_NE(sounds, nullptr);
  }
  // Each step is 0.02 s, so 50 steps make one second.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02);
  }
  void Drive(bool on) { VehicleSceneManager::Instance()->SetPlayerInControl(on); }
  // Counts over the whole history since it was last cleared, so expected values are running
  // totals: 1 after getting in, 2 after getting out again.
  size_t Plays(const char* clip) {
    return static_cast<size_t>(std::count_if(sounds->knocks()->history().begin(),
                                             sounds->knocks()->history().end(),
                                             [&](const AudioPlay& p) { return p.clip == clip; }));
  }
  // The expected squeal volume: 0 up to skidStartSlip, 1 from skidFullSlip on and linear between,
  // so a slip halfway between the two gives 0.5.
  float SquealFor(float slip) const {
    return Mathf::Clamp01((slip - sounds->skidStartSlip) / (sounds->skidFullSlip - sounds->skidStartSlip));
  }

  World world;
  Vehicle* car = nullptr;
  Rigidbody* body = nullptr;
  VehicleSounds* sounds = nullptr;
};

TEST_F(VehicleSoundsTest, TheEngineRunsWhileDrivenFollowingTheRevolutionsThroughTheGearsAndThePedal) {
  AddVehicleSettings(world, {BehaviorPreset{"Normal", 0.5f, 0.5f, 0.5f, 35}}, "RCC_Mixer/Master");
  Load("Car0", Json::array(), false);
  for (AudioSource* s : {sounds->engine(), sounds->skid(), sounds->knocks()}) {
    EXPECT_EQ(s->outputAudioMixerGroup.get(), world.FindAsset<AudioMixerGroup>("RCC_Mixer/Master"));
    EXPECT_EQ(s->spatialBlend, 1);
  }
  Steps(25);
  EXPECT_FALSE(sounds->engine()->isPlaying()) << "a parked car is silent";
  EXPECT_EQ(Plays(VehicleSounds::DoorClip), 0u);

  Drive(true);
  Steps(1);
  EXPECT_TRUE(sounds->engine()->isPlaying());
  EXPECT_EQ(Plays(VehicleSounds::DoorClip), 1u) << "the driver got in";
  EXPECT_FLOAT_EQ(sounds->engine()->pitch, sounds->minEnginePitch) << "idle";
  EXPECT_FLOAT_EQ(sounds->engine()->volume(), sounds->idleEngineVolume);

  // Full throttle up to third: the pitch climbs with the revolutions in each gear and drops with them at
  // every change.
  car->SetThrottle(1);
  const float span = car->maxEngineRPM() - car->idleRPM();
  float highest = 0, lastPitch = sounds->engine()->pitch;
  int drops = 0, gear = car->gear();
  // The bound of 1500 steps, 30 seconds, lets a car that never reaches third fail the gear check
  // below instead of looping forever.
  for (int step = 0; step < 1500 && car->gear() < 3; ++step) {
    Steps(1);
    const float pitch = sounds->engine()->pitch;
    ASSERT_NEAR(pitch,
                Mathf::Lerp(sounds->minEnginePitch, sounds->maxEnginePitch,
                            (car->engineRPM() - car->idleRPM()) / span),
                1e-4f)
        << step << " at " << car->engineRPM() << " rpm";
    ASSERT_FLOAT_EQ(sounds->engine()->volume(), 1) << "full pedal, " << step;
    // The comparison adds 1 only if the pitch fell by more than 0.2 in the very step the gear
    // changed. It needs the pitch of the step before, so lastPitch is updated after it. First to
    // third makes two changes.
    if (car->gear() != gear) drops += pitch < lastPitch - 0.2f;
    highest = std::max(highest, pitch);
    gear = car->gear();
    lastPitch = pitch;
  }
  EXPECT_EQ(car->gear(), 3);
  EXPECT_EQ(drops, 2) << "the revolutions fall at each change up";
  EXPECT_GT(highest, sounds->minEnginePitch + 0.8f * (sounds->maxEnginePitch - sounds->minEnginePitch));
  EXPECT_LE(highest, sounds->maxEnginePitch);

  car->SetThrottle(0);
  // A tenth of a second is enough for the pedal's share of the volume to go, while the car still
  // rolls fast enough to keep the pitch above idle.
  Steps(5);
  EXPECT_FLOAT_EQ(sounds->engine()->volume(), sounds->idleEngineVolume) << "coasting";
  EXPECT_GT(sounds->engine()->pitch, sounds->minEnginePitch) << "the wheels still turn the engine";

  Drive(false);
  Steps(1);
  EXPECT_FALSE(sounds->engine()->isPlaying());
  EXPECT_EQ(Plays(VehicleSounds::DoorClip), 2u) << "and out again";
}

TEST_F(VehicleSoundsTest, TyresSquealWhileTheCarSlidesSideways) {
  // The game's drift mode: nothing holds the throttle back, so the rear of this car steps out.
  AddVehicleSettings(world, {BehaviorPreset{"Drift", 0.5f, 0.05f, 0.1f, 45}});
  VehicleSettings::Instance()->overrideBehavior = true;
  Load("Car1");
  car->SetThrottle(1);
  while (car->speed() < 14) Steps(1);
  // The car is already fast here, so the silence comes from low slip and not from standing still.
  EXPECT_LT(car->sidewaysSlip(), sounds->skidStartSlip);
  EXPECT_FALSE(sounds->skid()->isPlaying()) << "driving straight";

  car->SetSteer(0.1f);
  float loudest = 0;
  for (int step = 0; step < 300; ++step) {
    Steps(1);
    ASSERT_FLOAT_EQ(sounds->skid()->volume(), SquealFor(car->sidewaysSlip())) << step;
    // At exactly skidStartSlip the expected volume is 0, and the source must then be stopped, not
    // playing silently.
    ASSERT_EQ(sounds->skid()->isPlaying(), SquealFor(car->sidewaysSlip()) > 0) << step;
    loudest = std::max(loudest, sounds->skid()->volume());
  }
  // Without this, a car that never slid would pass the loop by comparing 0 with 0.
  EXPECT_GT(loudest, 0.3f) << "a drifting car slides";

  car->SetSteer(0);
  car->SetThrottle(-1);
  while (car->speed() > 0.5f) Steps(1);
  car->SetThrottle(0);
  Steps(50);
  EXPECT_FALSE(sounds->skid()->isPlaying()) << "grip again";
}

// The wall is 0.2 thick and centred at z 9.5, so its near face is at z 9.4. It spans x -26 to 34
// and y 0 to 4.
TEST_F(VehicleSoundsTest, ACrashIntoAWallKnocksHarderTheFasterTheCarWent) {
  // Just ahead of the car's nose.
  const Json wall = Json::array(
      {{{"name", "Wall"},
        {"position", {4, 0, 9.5}},
        {"components", {{{"type", "BoxCollider"}, {"center", {0, 2, 0}}, {"size", {60, 4, 0.2}}}}}}});
  std::vector<float> loudness;
  for (float speed : {2.f, 4.f, 25.f}) {
    SCOPED_TRACE(speed);
    Load("Car1", wall);
    std::vector<float> impulses;
    car->impacted.Subscribe([&](float impulse) { impulses.push_back(impulse); });
    // Door sounds share this history. Clearing it after loading makes the first entry the first
    // knock.
    sounds->knocks()->ClearHistory();
    body->SetVelocity({0, 0, speed});
    for (int step = 0; step < 200 && impulses.empty(); ++step) Steps(1);
    ASSERT_FALSE(impulses.empty()) << "the physics felt the hit";
    EXPECT_GT(impulses[0], 0.5f * body->mass * speed) << "the wall took most of the car's momentum";
    car->SetThrottle(0.3f);  // and the driver keeps pushing
    Steps(100);
    EXPECT_LT(car->transform()->position().z, 9.5f);
    // Pushed back on its springs, the car may touch the wall again: a small knock after the big one.
    const auto& knocks = sounds->knocks()->history();
    ASSERT_FALSE(knocks.empty());
    EXPECT_EQ(knocks.front().clip, VehicleSounds::ImpactClip);
    // Volume goes with the square root of the impulse, so 0.25 stands for a sixteenth of
    // fullImpact.
    for (size_t i = 1; i < knocks.size(); ++i) EXPECT_LT(knocks[i].volumeScale, 0.25f) << i;
    loudness.push_back(knocks.front().volumeScale);
  }
  EXPECT_GT(loudness[0], 0.2f) << "a bump is heard";
  EXPECT_LT(loudness[0], loudness[1]);
  EXPECT_LT(loudness[1], loudness[2]);
  EXPECT_EQ(loudness[2], 1) << "a crash at 90 km/h is as loud as it gets";
}

TEST_F(VehicleSoundsTest, AKnockGrowsWithTheSquareRootOfTheImpulseUpToFullAndTakesInItsAftershocks) {
  Load("Car0");
  sounds->knocks()->ClearHistory();
  // Five impulses go in but only four knocks are expected, because the last impulse is zero.
  for (float impulse : {500.f, 5000.f, sounds->fullImpact, 5 * sounds->fullImpact, 0.f}) {
    car->impacted.Raise(impulse);
    Steps(30);  // apart, as separate knocks
  }
  // A reference to the live history: after the clearing below, the same name shows the second
  // round's knocks.
  auto& knocks = sounds->knocks()->history();
  ASSERT_EQ(knocks.size(), 4u) << "no sound without a knock";
  // Ten times the impulse gives about 3.16 times the volume, as the next two checks show.
  EXPECT_NEAR(knocks[0].volumeScale, std::sqrt(500 / sounds->fullImpact), 1e-3);
  EXPECT_NEAR(knocks[1].volumeScale, std::sqrt(5000 / sounds->fullImpact), 1e-3);
  EXPECT_EQ(knocks[2].volumeScale, 1);
  EXPECT_EQ(knocks[3].volumeScale, 1) << "no louder than full";
  for (auto& k : knocks) EXPECT_EQ(k.clip, VehicleSounds::ImpactClip);

  // Hits right after a knock: a smaller one is part of it, a harder one is a knock of its own.
  sounds->knocks()->ClearHistory();
  for (float impulse : {5000.f, 500.f, 5000.f, 8000.f}) {
    car->impacted.Raise(impulse);
    Steps(1);
  }
  // The first 5000 opens a knock, 500 and the equal 5000 are absorbed, and only 8000 is harder,
  // which leaves two. The volume check needs fullImpact to be at least about 8000, or the cap at 1
  // would hide the root.
  ASSERT_EQ(knocks.size(), 2u);
  EXPECT_NEAR(knocks[1].volumeScale, std::sqrt(8000 / sounds->fullImpact), 1e-3);
}

}  // namespace
}  // namespace freeride
