#include "platform/packages/character/character_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "helpers/package_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/layers.h"
#include "platform/engine/world.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/character/character_movement.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/registration.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/registration.h"

namespace freeride {
namespace {

class CharacterControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterCharacterPackageComponents(*ComponentRegistry::Instance());
    Box("Ground", {0, -0.5f, 0}, {60, 1, 60});  // top at y 0
    player = world.CreateObject("Player");
    player->SetLayer(Layers::Player);
    body = player->AddComponent<CharacterController>();
    walker = player->AddComponent<CharacterMovement>();
  }

  GameObject* Box(const char* name, Vector3 pos, Vector3 size, Quaternion rot = Quaternion::identity()) {
    auto* obj = world.CreateObject(name);
    obj->transform()->SetPositionAndRotation(pos, rot);
    obj->AddComponent<BoxCollider>()->size = size;
    return obj;
  }
  // A slope rising towards +Z from the ground at z = 2.
  GameObject* Ramp(float degrees) {
    float a = degrees * Quaternion::kDegToRad, length = 12, thick = 0.2f;
    Vector3 topCentre{0, length / 2 * std::sin(a), 2 + length / 2 * std::cos(a)};
    Vector3 normal{0, std::cos(a), -std::sin(a)};
    return Box("Ramp", topCentre - normal * (thick / 2), {4, thick, length},
               Quaternion::Euler(-degrees, 0, 0));
  }
  void Axis(const char* name, float v) { CrossPlatformInputManager::SharedAxis(name)->Update(v); }
  // Walks (or runs) forward, along +Z, for `seconds`; returns the highest point reached.
  float Walk(float seconds, bool run = false) {
    Axis("Vertical", 1);
    Axis("Run", run ? 1.f : 0.f);
    float top = -1e9f;
    for (int i = 0; i < std::lround(seconds * 60); ++i) {
      world.Step();
      top = std::max(top, Feet().y);
    }
    Axis("Vertical", 0);
    return top;
  }
  Vector3 Feet() const { return player->transform()->position(); }

  World world;
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  CharacterMovement* walker = nullptr;
};

TEST_F(CharacterControllerTest, WalksAndRunsAtTheirSpeedsOnTheGround) {
  world.StepFrames(2);
  EXPECT_TRUE(body->isGrounded());
  Walk(2);
  EXPECT_NEAR(Feet().z, 2 * 1.5f, 0.1f);
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
  EXPECT_TRUE(body->isGrounded());
  player->transform()->SetPosition({0, 0, 0});
  Walk(2, true);
  EXPECT_NEAR(Feet().z, 2 * 4.f, 0.15f);
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
}

// Something across the way from z 2; the character walks at it for three seconds.
struct Obstacle {
  const char* what;
  float height;  // a block's height, or 0 for a ramp
  float rampDegrees;
  bool climbs;
};

TEST_F(CharacterControllerTest, ClimbsLowStepsAndWalkableSlopesButNotWallsOrSteepSlopes) {
  const Obstacle cases[] = {
      {"a 0.3 m step", 0.3f, 0, true}, {"a 0.15 m kerb", 0.15f, 0, true}, {"a 0.5 m wall", 0.5f, 0, false},
      {"a 2 m wall", 2, 0, false},     {"a 40 degree ramp", 0, 40, true}, {"a 55 degree ramp", 0, 55, false},
  };
  GameObject* obstacle = nullptr;
  for (const Obstacle& c : cases) {
    SCOPED_TRACE(c.what);
    if (obstacle) world.Destroy(obstacle);
    world.StepFrames(1);
    obstacle = c.height > 0 ? Box("Block", {0, c.height / 2, 4}, {4, c.height, 4}) : Ramp(c.rampDegrees);
    player->transform()->SetPosition({0, 0, 0});
    world.StepFrames(2);
    Walk(3);
    if (c.climbs) {
      EXPECT_GT(Feet().z, 2.5f);
      EXPECT_GT(Feet().y, c.height > 0 ? c.height - 0.01f : 1.f);
      EXPECT_TRUE(body->isGrounded());
    } else {
      // Stopped at its foot, feet on the ground.
      EXPECT_LT(Feet().z, 2);
      EXPECT_LT(Feet().y, 0.1f);
    }
  }
}

TEST_F(CharacterControllerTest, RunningIntoAThinWallNeverPassesIt) {
  Box("Wall", {0, 1.5f, 2}, {6, 3, 0.1f});
  world.StepFrames(2);
  Walk(3, true);
  EXPECT_LT(Feet().z, 2 - 0.05f - 0.3f + 0.01f);
  EXPECT_GT(Feet().z, 1.5f);
}

TEST_F(CharacterControllerTest, WalksOutOfABoxThatWasPutOverIt) {
  // A car rolled onto the standing character: it is inside the box, and walks out of it, not through it.
  world.StepFrames(2);
  Box("Car", {0, 0.8f, -1.5f}, {1.8f, 1.4f, 4.2f});  // z -3.6..0.6: the capsule's front half is free
  world.StepFrames(1);
  Walk(2);
  EXPECT_GT(Feet().z, 2.5f);
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
}

TEST_F(CharacterControllerTest, JumpsAboutItsHeightLandsAndFallsOffLedges) {
  world.StepFrames(2);
  Axis("Jump", 1);
  float top = -1;
  for (int i = 0; i < 90; ++i) {
    world.Step();
    top = std::max(top, Feet().y);
  }
  EXPECT_NEAR(top, walker->jumpHeight, 0.1f);
  EXPECT_TRUE(body->isGrounded());
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
  // Held, the button jumps once, not again on landing.
  world.StepFrames(30);
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
  Axis("Jump", 0);

  // Off a 2 m platform: down to the ground, not held in the air by the step snap.
  Box("Platform", {0, 1, -3}, {4, 2, 4});  // z -5..-1, top at y 2
  world.StepFrames(1);
  player->transform()->SetPosition({0, 2, -3});
  world.StepFrames(2);
  EXPECT_TRUE(body->isGrounded());
  EXPECT_NEAR(Feet().y, 2, 1e-3f);
  Walk(3);
  EXPECT_GT(Feet().z, -0.5f);
  EXPECT_NEAR(Feet().y, 0, 1e-3f);
  EXPECT_TRUE(body->isGrounded());
}

// A car facing +Z at the origin with its door 1.5 m to its left (-X), the character at the wheel.
const char* kParkedCar = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Player", "position": [0, 0, 8], "components": [{"type": "PlayerCharacter"},
     {"type": "CharacterController"}]},
  {"name": "Car", "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true, "exitOffset": [-1.5, 0, 0]},
     {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.4, 4.2]}]}
]})";

class LeavingACarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadPackageScene(world, kParkedCar);
    player = world.Find("Player")->GetComponent<PlayerCharacter>();
    player->transform()->SetPosition({-1.5f, 0, 0});
    player->EnterVehicle();
    world.StepFrames(1);
  }
  bool Fits() const { return player->gameObject()->GetComponent<CharacterController>()->Fits(Feet()); }
  Vector3 Feet() const { return player->transform()->position(); }

  World world;
  PlayerCharacter* player = nullptr;
};

TEST_F(LeavingACarTest, StepsOutAtTheDoorWhenItIsFree) {
  ASSERT_TRUE(PlayerCharacter::isInVehicle());
  player->ExitVehicle();
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_NEAR(Vector3::Distance(Feet(), {-1.5f, 0, 0}), 0, 1e-4f);
}

TEST_F(LeavingACarTest, StepsOutAtTheNearestFreeSpotWhenTheDoorIsBlocked) {
  // A crate where the door opens: the character goes round it, and never into it.
  auto* crate = world.CreateObject("Crate");
  crate->transform()->SetPosition({-1.6f, 0.6f, 0});
  crate->AddComponent<BoxCollider>()->size = {1, 1.2f, 1};
  world.StepFrames(1);
  player->ExitVehicle();
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_TRUE(Fits());
  EXPECT_LT(Vector3::Distance(Feet(), {-1.5f, 0, 0}), 2.5f);  // still on the door's side
  EXPECT_NEAR(Feet().y, 0, 1e-4f);
}

TEST_F(LeavingACarTest, StepsOutAboveRaisedGroundByTheDoor) {
  // A kerb where the door opens, as beside a car parked on a slope: out a little higher, to drop onto it.
  auto* kerb = world.CreateObject("Kerb");
  kerb->transform()->SetPosition({-2.05f, 0.15f, 0});
  kerb->AddComponent<BoxCollider>()->size = {1.9f, 0.3f, 6};
  world.StepFrames(1);
  player->ExitVehicle();
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_NEAR(Vector3::Distance(Feet(), {-1.5f, 0.5f, 0}), 0, 1e-4f);
}

TEST_F(LeavingACarTest, NeverStepsOutThroughAWallAndStaysInWhenBoxedIn) {
  // A wall along the car's left, between it and the free door spot: out on the right.
  auto* wall = world.CreateObject("Wall");
  wall->transform()->SetPosition({-1.1f, 1, 0});
  wall->AddComponent<BoxCollider>()->size = {0.1f, 2, 12};
  world.StepFrames(1);
  player->ExitVehicle();
  EXPECT_FALSE(PlayerCharacter::isInVehicle());
  EXPECT_GT(Feet().x, -1.1f);
  EXPECT_TRUE(Fits());

  // Walls close round the car on every side: the driver stays in.
  player->transform()->SetPosition({-0.8f, 0, 3});
  player->EnterVehicle();
  ASSERT_TRUE(PlayerCharacter::isInVehicle());
  for (Vector3 pos : {Vector3{1.1f, 1, 0}, Vector3{0, 1, 2.3f}, Vector3{0, 1, -2.3f}}) {
    auto* w = world.CreateObject("Wall");
    w->transform()->SetPosition(pos);
    w->AddComponent<BoxCollider>()->size = pos.x != 0 ? Vector3{0.1f, 2, 12} : Vector3{6, 2, 0.1f};
  }
  world.StepFrames(1);
  player->ExitVehicle();
  EXPECT_TRUE(PlayerCharacter::isInVehicle());
  EXPECT_TRUE(player->riding());
}

}  // namespace
}  // namespace freeride
