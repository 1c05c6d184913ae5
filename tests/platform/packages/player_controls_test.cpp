#include "platform/packages/character/player_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/package_scene.h"
#include "platform/engine/game_object.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/input/input.h"
#include "platform/packages/character/player_character.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

// The player by a car, the two HUD buttons, the on-screen pedals, and two screens that cover the game.
const char* kScene = R"({"objects": [
  {"name": "Player", "components": [{"type": "PlayerCharacter", "playerCanvas": "PlayerCanvas",
     "drivingCanvas": "DrivingCanvas"}]},
  {"name": "Car", "position": [2, 0, 0], "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true}]},
  {"name": "PlayerCanvas", "components": [{"type": "Canvas"}, {"type": "RectTransform", "stretch": true}],
   "children": [{"name": "EnterVehicleButton", "components": [{"type": "RectTransform", "rect": [0, 0, 10, 10]},
     {"type": "Button", "onClick": [{"target": "Player", "type": "PlayerCharacter", "op": "EnterVehicle"}]}]}]},
  {"name": "DrivingCanvas", "components": [{"type": "Canvas", "enabled": false},
     {"type": "RectTransform", "stretch": true}],
   "children": [{"name": "ExitVehicleButton", "components": [{"type": "RectTransform", "rect": [0, 0, 10, 10]},
     {"type": "Button", "onClick": [{"target": "Player", "type": "PlayerCharacter", "op": "ExitVehicle"}]}]}]},
  {"name": "TouchControls", "components": [{"type": "Canvas"}, {"type": "RectTransform", "stretch": true}],
   "children": [
    {"name": "TouchWalking", "components": [{"type": "RectTransform", "stretch": true}]},
    {"name": "TouchDriving", "active": false, "components": [{"type": "RectTransform", "stretch": true}],
     "children": [
      {"name": "GasPedal", "components": [{"type": "RectTransform", "rect": [1700, 40, 100, 100]},
         {"type": "Image"}, {"type": "TouchAxisButton", "axis": "Vertical", "value": 1}]},
      {"name": "BrakePedal", "components": [{"type": "RectTransform", "rect": [1500, 40, 100, 100]},
         {"type": "Image"}, {"type": "TouchAxisButton", "axis": "Vertical", "value": -1}]}]}]},
  {"name": "Garage", "active": false, "components": [{"type": "Canvas"}, {"type": "RectTransform",
     "stretch": true}]},
  {"name": "PauseCanvas", "components": [{"type": "Canvas"}, {"type": "RectTransform", "stretch": true}],
   "children": [{"name": "PausePanel", "active": false, "components": [{"type": "RectTransform",
     "stretch": true}]}]},
  {"name": "PlayerInput", "components": [{"type": "PlayerControls", "character": "Player",
     "enterButton": "PlayerCanvas/EnterVehicleButton", "exitButton": "DrivingCanvas/ExitVehicleButton",
     "touchWalking": "TouchControls/TouchWalking", "touchDriving": "TouchControls/TouchDriving",
     "hideTouchWhile": ["Garage", "PauseCanvas/PausePanel"]}]}
]})";

class PlayerControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    LoadPackageScene(world, kScene);
    player = world.Find("Player")->GetComponent<PlayerCharacter>();
    world.StepFrames(1);
  }
  static float Axis(const char* name) { return CrossPlatformInputManager::GetAxis(name); }
  void Press(const char* key) {
    Input::SetKey(key, true);
    world.StepFrames(1);
    Input::SetKey(key, false);
    world.StepFrames(1);
  }

  World world;
  PlayerCharacter* player = nullptr;
};

TEST_F(PlayerControlsTest, KeysAndTheControllerMakeTheAxes) {
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    std::vector<std::pair<const char*, float>> pad;
    float vertical, horizontal, handbrake, run;
  };
  const Case cases[] = {
      {"nothing", {}, {}, 0, 0, 0, 0},
      {"W", {"W"}, {}, 1, 0, 0, 0},
      {"Down and Left", {"Down", "Left"}, {}, -1, -1, 0, 0},
      {"W and S cancel", {"W", "S"}, {}, 0, 0, 0, 0},
      {"W and Up do not add up past 1", {"W", "Up", "D"}, {}, 1, 1, 0, 0},
      {"Space, Left Shift", {"Space", "Left Shift"}, {}, 0, 0, 1, 1},
      {"triggers", {}, {{"triggerright", 0.75f}, {"triggerleft", 0.25f}}, 0.5f, 0, 0, 0},
      {"stick inside the dead zone", {}, {{"leftx", 0.1f}, {"lefty", -0.1f}}, 0, 0, 0, 0},
      {"stick up and right", {}, {{"leftx", 0.5f}, {"lefty", -0.8f}}, 0.8f, 0.5f, 0, 0},
      {"key and trigger together", {"S"}, {{"triggerright", 0.5f}}, -0.5f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* k : c.keys) Input::SetKey(k, true);
    for (auto [name, v] : c.pad) Input::SetPadAxis(name, v);
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(Axis("Vertical"), c.vertical);
    EXPECT_FLOAT_EQ(Axis("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(Axis("Handbrake"), c.handbrake);
    EXPECT_FLOAT_EQ(Axis("Jump"), c.handbrake);
    EXPECT_FLOAT_EQ(Axis("Run"), c.run);
    for (const char* k : c.keys) Input::SetKey(k, false);
    for (auto [name, v] : c.pad) Input::SetPadAxis(name, 0);
  }
}

TEST_F(PlayerControlsTest, EEntersAndLeavesAsTheButtonsWouldAndDoesNothingWhilePaused) {
  Press("E");
  EXPECT_TRUE(player->riding());
  EXPECT_TRUE(world.Find("TouchDriving", true)->activeSelf());
  EXPECT_FALSE(world.Find("TouchWalking", true)->activeSelf());
  world.time().timeScale = 0;
  Press("E");
  EXPECT_TRUE(player->riding());
  world.time().timeScale = 1;
  Press("E");
  EXPECT_FALSE(player->riding());
  EXPECT_TRUE(world.Find("TouchWalking", true)->activeSelf());
  // With the enter button hidden (no door near), E does nothing.
  world.Find("EnterVehicleButton")->SetActive(false);
  Press("E");
  EXPECT_FALSE(player->riding());
}

TEST_F(PlayerControlsTest, RPutsTheDrivenCarBackOnItsWheelsFacingItsHeading) {
  Transform* car = world.Find("Car")->transform();
  car->SetPositionAndRotation({2, 0, 0}, Quaternion::Euler(0, 90, 170));  // on its roof, nose to +X
  Press("R");  // on foot, with no reposition button: nothing
  EXPECT_NEAR(car->up().y, -0.985f, 1e-3f);
  Press("E");
  ASSERT_TRUE(player->riding());
  Press("R");
  EXPECT_NEAR(car->up().y, 1, 1e-5f);
  EXPECT_NEAR(car->forward().x, 1, 1e-5f);
  EXPECT_NEAR(car->position().y, 0.5f, 1e-5f);
}

TEST_F(PlayerControlsTest, PedalsHoldTheirAxisWhilePressedAndLetGoWhenHidden) {
  // Touch alone, no key ever pressed: a lifted finger still brings its axis back.
  player->EnterVehicle();
  world.StepFrames(1);
  auto& events = *EventSystem::Instance();
  // The pressed pedal shows it: its image turns more opaque while held, and back after.
  Image* gas = world.Find("GasPedal", true)->GetComponent<Image>();
  Image* brake = world.Find("BrakePedal", true)->GetComponent<Image>();
  gas->color.a = brake->color.a = 0.5f;
  events.PointerDown({1750, 90}, 0);
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 1);
  EXPECT_FLOAT_EQ(gas->color.a, 0.85f);
  EXPECT_FLOAT_EQ(brake->color.a, 0.5f);
  events.PointerUp({1750, 90}, 0);
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  EXPECT_FLOAT_EQ(gas->color.a, 0.5f);

  events.PointerDown({1750, 90}, 0);  // gas
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 1);
  events.PointerDown({1550, 90}, 1);  // and brake: they cancel
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  events.PointerUp({1750, 90}, 0);
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(Axis("Vertical"), -1);
  // Getting out hides the pedals under the finger: the brake lets go, and looks it when shown again.
  Press("E");
  ASSERT_FALSE(player->riding());
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  EXPECT_FLOAT_EQ(brake->color.a, 0.5f);
  EXPECT_FLOAT_EQ(gas->color.a, 0.5f);
}

TEST_F(PlayerControlsTest, ScreensOverTheGameHideTheTouchControlsUntilTheyClose) {
  GameObject* walking = world.Find("TouchWalking", true);
  GameObject* driving = world.Find("TouchDriving", true);
  // Opens or closes a screen, lets a frame run, and says which touch set shows: "walking", "driving"
  // or "none".
  auto after = [&](const char* screen, bool open) {
    world.Find(screen, true)->SetActive(open);
    world.StepFrames(1);
    if (walking->activeSelf() && driving->activeSelf()) return "both";
    return walking->activeSelf() ? "walking" : driving->activeSelf() ? "driving" : "none";
  };
  for (const char* screen : {"Garage", "PausePanel"}) {
    SCOPED_TRACE(screen);
    EXPECT_STREQ(after(screen, true), "none");
    EXPECT_STREQ(after(screen, false), "walking");
  }

  // Driving with a finger on the gas: the pause panel hides the pedals and lets the gas go; closing it
  // brings back the driving set, not the walking one.
  player->EnterVehicle();
  world.StepFrames(1);
  EventSystem::Instance()->PointerDown({1750, 90}, 0);
  world.StepFrames(1);
  ASSERT_FLOAT_EQ(Axis("Vertical"), 1);
  EXPECT_STREQ(after("PausePanel", true), "none");
  world.StepFrames(1);  // the axes are read before the pedals go
  EXPECT_FLOAT_EQ(Axis("Vertical"), 0);
  EXPECT_STREQ(after("PausePanel", false), "driving");
  // Out of the car while a screen is open: nothing shows until it closes, then the walking set.
  EXPECT_STREQ(after("Garage", true), "none");
  player->ExitVehicle();
  world.StepFrames(1);
  EXPECT_FALSE(walking->activeSelf());
  EXPECT_STREQ(after("Garage", false), "walking");
}

}  // namespace
}  // namespace freeride
