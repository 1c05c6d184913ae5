#include "platform/packages/character/chase_camera.h"

#include <gtest/gtest.h>

#include "helpers/package_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/physics/box_collider.h"

namespace freeride {
namespace {

// A car facing +Z with the player by its door, and a camera that orbits the player on foot and chases
// the car while driving.
const char* kScene = R"({"objects": [
  {"name": "Player", "position": [-1.5, 0, 0], "components": [{"type": "PlayerCharacter"}]},
  {"name": "Car", "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true},
     {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.4, 4.2]}]},
  {"name": "Camera", "components": [{"type": "OrbitCamera", "character": "Player"},
     {"type": "ChaseCamera", "character": "Player", "orbit": "Camera", "distance": 6, "height": 2,
      "lookHeight": 1, "probeRadius": 0.25}]}
]})";

class ChaseCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPackageScene(world, kScene);
    camera = world.Find("Camera");
    chase = camera->GetComponent<ChaseCamera>();
    orbit = camera->GetComponent<OrbitCamera>();
    car = world.Find("Car")->transform();
    world.StepFrames(1);
  }
  Vector3 Eye() const { return camera->transform()->position(); }

  World world;
  GameObject* camera = nullptr;
  ChaseCamera* chase = nullptr;
  OrbitCamera* orbit = nullptr;
  Transform* car = nullptr;
};

TEST_F(ChaseCameraTest, FollowsBehindTheDrivenCarSmoothlyAndTheCameraKeySwitchesToTheOrbit) {
  EXPECT_FALSE(chase->following());  // on foot: the orbit camera's
  EXPECT_TRUE(orbit->enabled());
  world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
  world.StepFrames(1);
  ASSERT_TRUE(chase->following());
  EXPECT_FALSE(orbit->enabled());
  EXPECT_NEAR(Eye().z, -6, 1e-3f);
  EXPECT_NEAR(Eye().y, 2, 1e-3f);

  // The car jumps 10 m ahead: the camera lags behind, then settles 6 m behind it again.
  car->SetPosition({0, 0, 10});
  world.StepFrames(1);
  EXPECT_LT(Eye().z, 10 - 6 - 1.f);
  world.StepFrames(180);
  EXPECT_NEAR(Eye().z, 10 - 6, 0.05f);
  // Turned round, the view swings behind the new heading.
  car->SetRotation(Quaternion::Euler(0, 180, 0));
  world.StepFrames(300);
  EXPECT_NEAR(Eye().z, 10 + 6, 0.1f);

  chase->Switch();
  world.StepFrames(2);
  EXPECT_FALSE(chase->following());
  EXPECT_TRUE(orbit->enabled());
  chase->Switch();
  world.StepFrames(1);
  EXPECT_TRUE(chase->following());
}

TEST_F(ChaseCameraTest, IsPulledInBeforeAWallBehindTheCar) {
  auto* wall = world.CreateObject("Wall");
  wall->transform()->SetPosition({0, 2, -3.5f});
  wall->AddComponent<BoxCollider>()->size = {10, 4, 0.2f};  // z -3.6..-3.4
  world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
  world.StepFrames(30);
  EXPECT_GT(Eye().z, -3.4f + 0.25f - 1e-3f);  // its ball stays this side of the wall
  EXPECT_LT(Eye().z, -2.5f);                  // and no nearer than it must
}

}  // namespace
}  // namespace freeride
