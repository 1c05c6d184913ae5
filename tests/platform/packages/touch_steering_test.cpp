#include "platform/packages/character/touch_steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "helpers/package_scene.h"
#include "platform/engine/game_object.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/input/input.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/player_controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

// The phone turned `degrees` clockwise from upright, as its accelerometer reads it.
Vector3 Turned(float degrees) {
  const float a = degrees * 3.14159265f / 180;
  return {-std::sin(a), std::cos(a), 0};
}

TEST(TouchSteeringTest, TiltSteersByTheScreensRollPastTheDeadZone) {
  struct Case {
    const char* what;
    Vector3 g;
    float steer;
  };
  const Case cases[] = {
      {"upright", Turned(0), 0},
      {"inside the dead zone", Turned(1.5f), 0},
      {"half way, clockwise", Turned(13.5f), 0.5f},
      {"half way, anticlockwise", Turned(-13.5f), -0.5f},
      {"past full tilt", Turned(60), 1},
      {"upside down turned right", Turned(170), 1},
      {"tilted back, rolled as much", Vector3{-0.5f * 0.2334f, 0.5f * 0.9724f, 0.85f}, 0.5f},
      {"flat on a table", Vector3{0.05f, 0.02f, 1}, 0},
      {"no accelerometer", Vector3::zero(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(TiltSteer(c.g, 25, 2), c.steer, 1e-3f);
  }
}

// A car the player drives and the driving set's three steering controls.
const char* kScene = R"({"objects": [
  {"name": "Player", "components": [{"type": "PlayerCharacter"}]},
  {"name": "Car", "position": [2, 0, 0], "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true}]},
  {"name": "TouchControls", "components": [{"type": "Canvas"}, {"type": "RectTransform", "stretch": true}],
   "children": [
    {"name": "TouchWalking", "components": [{"type": "RectTransform", "stretch": true}],
     "children": [{"name": "WalkRight", "components": [{"type": "RectTransform", "rect": [600, 0, 100, 100]},
       {"type": "TouchAxisButton", "axis": "Horizontal", "value": 1}]}]},
    {"name": "TouchDriving", "active": false, "components": [{"type": "RectTransform", "stretch": true}],
     "children": [
      {"name": "SteerRight", "components": [{"type": "RectTransform", "rect": [600, 0, 100, 100]},
         {"type": "TouchAxisButton", "axis": "Horizontal", "value": 1}]},
      {"name": "Wheel", "components": [{"type": "RectTransform", "rect": [0, 0, 200, 200]},
         {"type": "SteeringWheel", "fullLock": 90, "maxTurn": 120, "knob": "TouchControls/TouchDriving/Wheel/Knob"}],
       "children": [{"name": "Knob", "components": [{"type": "RectTransform", "rect": [80, 160, 40, 40]}]}]},
      {"name": "Tilt", "active": false, "components": [{"type": "RectTransform", "rect": [300, 0, 200, 100]},
         {"type": "TiltSteering", "fullTilt": 25, "deadZone": 2}]}]}]},
  {"name": "PlayerInput", "components": [{"type": "PlayerControls", "character": "Player",
     "touchWalking": "TouchControls/TouchWalking", "touchDriving": "TouchControls/TouchDriving"}]}
]})";

class TouchSteeringSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    LoadPackageScene(world, kScene);
    world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
    world.StepFrames(1);
    controls = world.Find("PlayerInput")->GetComponent<PlayerControls>();
  }
  static float Steer() { return CrossPlatformInputManager::GetAxis("Horizontal"); }
  // The wheel's centre is (100, 100); a point on a circle round it, degrees clockwise from twelve.
  static Vector2 At(float degrees) {
    const float a = degrees * 3.14159265f / 180;
    return {100 + 80 * std::sin(a), 100 + 80 * std::cos(a)};
  }
  void Drag(float degrees) {
    EventSystem::Instance()->Drag(At(degrees));
    world.StepFrames(1);
  }

  World world;
  PlayerControls* controls = nullptr;
};

TEST_F(TouchSteeringSceneTest, TheWheelSteersAsFarAsItIsTurnedAndSpringsBackWhenLetGo) {
  auto& events = *EventSystem::Instance();
  events.PointerDown(At(0));
  Drag(45);
  EXPECT_NEAR(Steer(), 0.5f, 1e-4f);
  Drag(90);
  EXPECT_NEAR(Steer(), 1, 1e-4f);
  // The knob goes round the rim with it: a quarter turn puts it at three o'clock.
  const Vector3 knob = world.Find("Knob")->GetComponent<RectTransform>()->position();
  EXPECT_NEAR(knob.x, 180, 1e-3f);
  EXPECT_NEAR(knob.y, 100, 1e-3f);
  // Turned on past its stop and back, the wheel comes back at once from the stop.
  Drag(170);
  Drag(90);
  EXPECT_NEAR(Steer(), (120.f - 80) / 90, 1e-4f);
  events.PointerUp(At(90));
  world.StepFrames(1);
  EXPECT_EQ(Steer(), 0);

  // A grip below the hub turned across six o'clock is a small turn, not a whole one.
  events.PointerDown(At(-170));
  Drag(170);
  EXPECT_NEAR(Steer(), -20.f / 90, 1e-4f);
  // Hidden under the thumb (the player gets out), it lets go.
  world.Find("TouchDriving", true)->SetActive(false);
  world.StepFrames(1);
  EXPECT_EQ(Steer(), 0);
}

TEST_F(TouchSteeringSceneTest, TiltSteersOnlyWhileShownAndTheSettingScalesTouchSteeringAtTheWheel) {
  Input::SetAcceleration(Turned(13.5f));
  world.StepFrames(1);
  EXPECT_EQ(Steer(), 0);  // tilt is not the chosen control
  world.Find("Tilt", true)->SetActive(true);
  world.StepFrames(2);
  EXPECT_NEAR(Steer(), 0.5f, 1e-3f);
  controls->touchSteering = 1.5f;
  world.StepFrames(1);
  EXPECT_NEAR(Steer(), 0.75f, 1e-3f);
  // The arrows too, up to full lock.
  world.Find("Tilt")->SetActive(false);
  auto& events = *EventSystem::Instance();
  events.PointerDown({650, 50});
  world.StepFrames(1);
  EXPECT_EQ(Steer(), 1);
  controls->touchSteering = 0.5f;
  world.StepFrames(1);
  EXPECT_NEAR(Steer(), 0.5f, 1e-4f);
  events.PointerUp({650, 50});
  // On foot the walking arrows are not scaled.
  world.Find("Player", true)->GetComponent<PlayerCharacter>()->ExitVehicle();
  world.StepFrames(1);
  events.PointerDown({650, 50});
  world.StepFrames(1);
  EXPECT_EQ(Steer(), 1);
}

}  // namespace
}  // namespace freeride
