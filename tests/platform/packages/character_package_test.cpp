#include <gtest/gtest.h>

#include "platform/audio/audio_assets.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/input/input.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/pointer_position_handler.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/physics/registration.h"
#include "platform/ui/button.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

bool Near(Vector3 a, Vector3 b, float eps = 1e-3f) {
  return (a - b).magnitude() < eps;
}

// The gameplay set-up as a scene: the player by two cars (the nearer one hidden by the garage), the
// on-foot and driving HUDs with their buttons, and the orbit camera.
const char* kScene = R"({"objects": [
  {"name": "Player", "position": [0, 0, 0], "components": [{"type": "PlayerCharacter",
     "playerCanvas": "PlayerCanvas", "drivingCanvas": "DrivingCanvas", "enterDistance": 4}]},
  {"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [100, 1, 100]}]},
  {"name": "Car0", "position": [3, 0, 0], "rotation": [0, 90, 0],
   "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true, "exitOffset": [-1.5, 0, 0]},
     {"type": "Rigidbody", "mass": 1200}, {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1, 4]}],
   "children": [
     {"name": "FL", "position": [-0.8, 0.35, 1.3], "components": [{"type": "WheelCollider"}]},
     {"name": "FR", "position": [0.8, 0.35, 1.3], "components": [{"type": "WheelCollider"}]},
     {"name": "RL", "position": [-0.8, 0.35, -1.3], "components": [{"type": "WheelCollider"}]},
     {"name": "RR", "position": [0.8, 0.35, -1.3], "components": [{"type": "WheelCollider"}]}]},
  {"name": "Car1", "active": false, "position": [1, 0, 0],
   "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true, "exitOffset": [-2, 0, 0]}]},
  {"name": "Car2", "position": [0, 0, 4.5], "components": [{"type": "Vehicle"}]},
  {"name": "PlayerCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "EnterVehicleButton", "components": [{"type": "Button",
       "onClick": [{"target": "Player", "type": "PlayerCharacter", "op": "EnterVehicle"}]}]}]},
  {"name": "DrivingCanvas", "components": [{"type": "Canvas", "enabled": false}], "children": [
    {"name": "ExitVehicleButton", "components": [{"type": "Button",
       "onClick": [{"target": "Player", "type": "PlayerCharacter", "op": "ExitVehicle"}]}]}]},
  {"name": "Main Camera", "components": [{"type": "OrbitCamera", "character": "Player", "distance": 6,
     "height": 1, "pitch": 0, "xSpeed": 0.3, "ySpeed": 0.3}]}
]})";

class CharacterPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterVehiclePackageComponents(*ComponentRegistry::Instance());
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterCharacterPackageComponents(*ComponentRegistry::Instance());
    AddAudioMixer(world, "CharacterMixer", {"MasterVolume"}, {"Master"});
    world.LoadSceneFromJson("GamePlay", kScene, "GamePlay.json");
    player = world.Find("Player")->GetComponent<PlayerCharacter>();
    car0 = world.Find("Car0")->GetComponent<Vehicle>();
  }
  Button* ButtonNamed(const char* name) { return world.Find(name, true)->GetComponent<Button>(); }
  bool DrivingHud() {
    return world.Find("DrivingCanvas")->GetComponent<Canvas>()->enabled() &&
           !world.Find("PlayerCanvas")->GetComponent<Canvas>()->enabled();
  }

  World world;
  PlayerCharacter* player = nullptr;
  Vehicle* car0 = nullptr;
};

TEST_F(CharacterPackageTest, EnteringTakesTheNearestActiveCarAndLeavingStepsOutByItsDoor) {
  auto& manager = *VehicleSceneManager::Instance();
  EXPECT_EQ(player->audioMixer.get(), world.FindAsset<AudioMixer>("CharacterMixer"));
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_EQ(manager.activePlayerVehicle(), car0);  // registered when the scene woke

  ASSERT_TRUE(ButtonNamed("EnterVehicleButton")->Click());
  EXPECT_TRUE(PlayerCharacter::isInVehicle());
  EXPECT_EQ(manager.activePlayerVehicle(), car0);  // not the hidden Car1, nor Car2 further away
  EXPECT_TRUE(manager.playerInControl());
  EXPECT_TRUE(car0->isControlled());
  EXPECT_FALSE(player->gameObject()->activeSelf());
  EXPECT_TRUE(DrivingHud());
  EXPECT_FALSE(ButtonNamed("EnterVehicleButton")->Click());  // its canvas is off now

  // Drive off a little, then leave: the player stands by the car's left door, facing its way.
  car0->SetThrottle(1);
  world.StepSeconds(1);
  Vector3 carAt = car0->transform()->position();
  EXPECT_GT(carAt.x, 4);  // Car0 faces +X
  ASSERT_TRUE(ButtonNamed("ExitVehicleButton")->Click());
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_FALSE(manager.playerInControl());
  EXPECT_EQ(manager.activePlayerVehicle(), car0);  // still the car the garage dresses
  EXPECT_TRUE(player->gameObject()->activeSelf());
  EXPECT_FALSE(DrivingHud());
  EXPECT_TRUE(Near(player->transform()->position(), carAt + Vector3{0, 0, 1.5f}));
  EXPECT_TRUE(Near(player->transform()->forward(), Vector3::right()));

  // Nothing in reach: a warning, and the player stays on foot.
  player->transform()->SetPosition({-20, 0, 0});
  LogCapture log;
  player->EnterVehicle();
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No vehicle within 4 units to enter."));
  player->ExitVehicle();  // not riding: nothing happens
  EXPECT_TRUE(Near(player->transform()->position(), {-20, 0, 0}));
}

// The reach to get in is measured from the car's body, turned with the car: Car0 faces +X, its box
// spans x 1..5, y 0.3..1.3 and z -0.9..0.9.
TEST_F(CharacterPackageTest, ReachIsMeasuredFromTheCarsBodyAllRound) {
  struct Case {
    const char* where;
    Vector3 at;
    float gap;
  };
  const Case cases[] = {{"behind", {-1, 0.8f, 0}, 2},  {"beside", {3, 0.8f, 3.9f}, 3},
                        {"in front", {8, 0.8f, 0}, 3}, {"off a corner", {6, 0.8f, 1.9f}, 1.4142136f},
                        {"inside", {3, 0.8f, 0}, 0},   {"below its floor", {3, -0.2f, 0}, 0.5f}};
  for (const Case& c : cases) {
    player->transform()->SetPosition(c.at);
    EXPECT_NEAR(player->GapTo(*car0), c.gap, 1e-4f) << c.where;
  }
  player->transform()->SetPosition({3, 0.8f, 3.9f});
  EXPECT_EQ(player->NearestVehicle(), car0);
  player->enterDistance = 2.9f;
  EXPECT_EQ(player->NearestVehicle(), nullptr);
}

TEST_F(CharacterPackageTest, SwitchingCarsWhileSeatedMovesTheDriverAndAReloadEndsTheRide) {
  player->EnterVehicle();
  ASSERT_TRUE(PlayerCharacter::isInVehicle());
  // The garage shows Car1 and hides Car0 while the player sits in it.
  world.Find("Car1", true)->SetActive(true);
  car0->gameObject()->SetActive(false);
  auto* car1 = world.Find("Car1")->GetComponent<Vehicle>();
  EXPECT_EQ(player->vehicle(), car1);
  EXPECT_TRUE(car1->isControlled());
  player->ExitVehicle();
  EXPECT_TRUE(Near(player->transform()->position(), {-1, 0, 0}));

  // Restarting the scene while seated: the new player starts on foot.
  player->EnterVehicle();
  ASSERT_TRUE(PlayerCharacter::isInVehicle());
  world.LoadSceneFromJson("GamePlay", kScene, "GamePlay.json");
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_FALSE(VehicleSceneManager::Instance()->playerInControl());

  // A new World starts on foot too, and leaves this one's flag alone.
  VehicleSceneManager::Instance()->SetPlayerInControl(true);
  {
    World restarted;
    EXPECT_FALSE(PlayerCharacter::isInVehicle());
  }
  EXPECT_TRUE(PlayerCharacter::isInVehicle());
}

TEST_F(CharacterPackageTest, OrbitCameraTurnsByTheSharedLookAxesAndFollowsTheCarWhileDriving) {
  auto* cam = world.Find("Main Camera")->GetComponent<OrbitCamera>();
  // A second camera reading the same axis names turns alike.
  auto* second = world.CreateObject("Second")->AddComponent<OrbitCamera>();
  second->target = player->transform();
  second->pitch = 0;
  second->xSpeed = 0.3f;
  auto x = CrossPlatformInputManager::RegisterVirtualAxis(std::make_shared<VirtualAxis>("Mouse X"));
  auto y = CrossPlatformInputManager::RegisterVirtualAxis(std::make_shared<VirtualAxis>("Mouse Y"));

  world.Step();  // no input: behind the player at the authored distance and height
  EXPECT_TRUE(Near(cam->transform()->position(), {0, 1, -6}));
  EXPECT_TRUE(Near(cam->transform()->forward(), Vector3::forward()));

  x->Update(300);  // each value written turns it once, however long it is held
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(cam->yaw, 90);
  EXPECT_TRUE(Near(cam->transform()->position(), {-6, 1, 0}));
  EXPECT_TRUE(Near(cam->transform()->forward(), Vector3::right()));
  world.StepFrames(2);
  EXPECT_FLOAT_EQ(cam->yaw, 90);
  x->Update(300);
  x->Update(300);  // two in one frame: both count
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(cam->yaw, 270);
  EXPECT_FLOAT_EQ(second->yaw, cam->yaw);

  x->Update(0);
  y->Update(-100);  // dragging down raises the camera, up to the pitch limit
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(cam->pitch, 30);
  for (int i = 0; i < 5; ++i) {
    y->Update(-100);
    world.StepFrames(1);
  }
  EXPECT_FLOAT_EQ(cam->pitch, cam->maxPitch);
  y->Update(1000);
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(cam->pitch, cam->minPitch);
  EXPECT_LT(cam->transform()->position().y, 1);  // looking up from below the pivot
  y->Update(0);
  // The player's camera sensitivity scales both turns.
  cam->sensitivity = 0.5f;
  x->Update(300);
  y->Update(-100);
  world.StepFrames(1);
  EXPECT_FLOAT_EQ(cam->yaw, 270 + 300 * 0.3f * 0.5f);
  EXPECT_FLOAT_EQ(cam->pitch, cam->minPitch + 100 * 0.3f * 0.5f);
  x->Update(0);
  y->Update(0);

  player->EnterVehicle();
  world.Step();
  Vector3 pivot = car0->transform()->position() + Vector3{0, 1, 0};
  EXPECT_NEAR(Vector3::Distance(cam->transform()->position(), pivot), 6, 1e-3);
  EXPECT_EQ(cam->Focus(), car0->transform());
  player->ExitVehicle();
  EXPECT_EQ(cam->Focus(), player->transform());
}

TEST_F(CharacterPackageTest, PointerPositionHandlerTakesTheHandedOverPositionOrTheMouse) {
  EXPECT_FALSE(PointerPositionHandler::Instance());
  auto* first = world.CreateObject("Pointer")->AddComponent<PointerPositionHandler>();
  auto* second = world.CreateObject("Pointer2")->AddComponent<PointerPositionHandler>();
  EXPECT_EQ(PointerPositionHandler::Instance(), first);
  first->SetJoystickPointerPosition({120, 48});
  Input::SetMousePosition({5, 6});
  EXPECT_EQ(PointerPositionHandler::Instance()->PointerPosition(), (Vector2{120, 48}));
  first->useJoystickPointer = false;
  EXPECT_EQ(first->PointerPosition(), (Vector2{5, 6}));

  world.Destroy(first->gameObject());
  world.Step();
  EXPECT_FALSE(PointerPositionHandler::Instance());  // a later-enabled handler takes over
  second->gameObject()->SetActive(false);
  second->gameObject()->SetActive(true);
  EXPECT_EQ(PointerPositionHandler::Instance(), second);
}

}  // namespace
}  // namespace freeride
