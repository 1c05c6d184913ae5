#include "platform/packages/character/chase_camera.h"

#include <gtest/gtest.h>

#include "helpers/package_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"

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

TEST_F(ChaseCameraTest, FollowsBehindTheDrivenCarSmoothly) {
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
}

TEST_F(ChaseCameraTest, TheCameraKeyCyclesTheViewsAndTheChoiceIsRemembered) {
  world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
  car->SetPositionAndRotation({5, 0, 5}, Quaternion::Euler(0, 90, 0));  // facing +X
  world.StepFrames(1);
  ASSERT_EQ(chase->view, ChaseCamera::NearChase);
  struct Step {
    int view;
    bool orbits;
    Vector3 eye;  // settled
  } steps[] = {
      {ChaseCamera::FarChase, false, {5 - 9, 3.2f, 5}},
      {ChaseCamera::Bonnet, false, {5 + 0.5f, 1.3f, 5}},
      {ChaseCamera::Orbit, true, {}},
      {ChaseCamera::NearChase, false, {5 - 6, 2, 5}},
  };
  for (const Step& s : steps) {
    chase->Switch();
    world.StepFrames(240);
    EXPECT_EQ(chase->view, s.view);
    EXPECT_EQ(Prefs::GetInt(ChaseCamera::ViewKey, -1), s.view);
    EXPECT_EQ(orbit->enabled(), s.orbits) << s.view;
    EXPECT_EQ(chase->following(), !s.orbits) << s.view;
    if (s.orbits) continue;
    EXPECT_NEAR(Vector3::Distance(Eye(), s.eye), 0, 0.05f) << s.view;
    EXPECT_GT(Vector3::Dot(camera->transform()->forward(), Vector3::right()), 0.9f) << s.view;
  }

  // A camera started later takes the stored view; one stored out of range falls back to the near chase.
  for (int stored : {int{ChaseCamera::Bonnet}, 7}) {
    Prefs::SetInt(ChaseCamera::ViewKey, stored);
    auto* later = world.CreateObject("Later")->AddComponent<ChaseCamera>();
    world.StepFrames(1);
    EXPECT_EQ(later->view, stored == 7 ? ChaseCamera::NearChase : stored);
    world.Destroy(later->gameObject());
    world.StepFrames(1);
  }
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

TEST_F(ChaseCameraTest, BackingUpKeepsTheCarInViewAndTheCameraAboveTheGround) {
  // Reversing at 12 m/s (the cars' reverse limit is about 45 km/h), straight and with the heading
  // swinging, over open ground and then towards a wall behind the car.
  struct Case {
    const char* what;
    float yawRate;  // degrees a second
    bool wall;
  } cases[] = {{"straight", 0, false}, {"turning", 25, false}, {"towards a wall", 10, true}};
  auto* ground = world.CreateObject("Ground");
  ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
  ground->transform()->SetPosition({0, -0.5f, 0});
  world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
  for (const Case& c : cases) {
    GameObject* wall = nullptr;
    if (c.wall) {
      wall = world.CreateObject("Wall");
      wall->AddComponent<BoxCollider>()->size = {40, 6, 0.4f};
      wall->transform()->SetPosition({0, 3, -25.5f});  // 1.2 m behind where the car stops
    }
    car->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
    chase->view = ChaseCamera::Orbit;  // off and on: starts behind the car again
    world.StepFrames(1);
    chase->view = ChaseCamera::NearChase;
    world.StepFrames(1);
    float yaw = 0;
    Vector3 carPos{0, 0, 0};
    for (int frame = 0; frame < 110; ++frame) {  // 22 m
      yaw += c.yawRate / 60;
      Quaternion heading = Quaternion::Euler(0, yaw, 0);
      carPos = carPos - heading * Vector3::forward() * (12.f / 60);
      car->SetPositionAndRotation(carPos, heading);
      world.StepFrames(1);
      const Vector3 eye = Eye(), middle = carPos + Vector3::up() * 0.8f, toCar = middle - eye;
      ASSERT_GT(eye.y, 0.5f) << c.what << ", frame " << frame;
      // The car near the middle of the picture, and nothing between the camera and it.
      ASSERT_GT(Vector3::Dot(camera->transform()->forward(), toCar.normalized()), std::cos(0.35f))
          << c.what << ", frame " << frame;
      RaycastHit hit;
      ASSERT_TRUE(world.System<PhysicsWorld>().Raycast({eye, toCar.normalized()}, hit, toCar.magnitude(),
                                                       Physics::DefaultRaycastLayers));
      ASSERT_EQ(hit.collider->gameObject(), car->gameObject()) << c.what << ", frame " << frame;
    }
    if (wall) world.Destroy(wall);
  }
}

TEST_F(ChaseCameraTest, TheOrbitCameraPitchedBelowItsTargetStaysAboveTheGround) {
  auto* ground = world.CreateObject("Ground");
  ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
  ground->transform()->SetPosition({0, -0.5f, 0});
  orbit->probeRadius = 0.2f;
  orbit->pitch = -20;  // would put it 0.2 m under the ground
  world.StepFrames(1);
  EXPECT_GT(Eye().y, 0.2f + 0.5f - 1e-3f);
  EXPECT_LT(Eye().y, 0.2f + 0.5f + 0.1f);
}

TEST_F(ChaseCameraTest, AHitShakesTheChaseAndBonnetViewsByItsImpulseAndTheOrbitViewNot) {
  auto* driven = world.Find("Car")->GetComponent<Vehicle>();
  world.Find("Player")->GetComponent<PlayerCharacter>()->EnterVehicle();
  struct Case {
    int view;
    bool shakes;
  };
  for (Case c : {Case{ChaseCamera::NearChase, true}, Case{ChaseCamera::Bonnet, true},
                 Case{ChaseCamera::Orbit, false}}) {
    SCOPED_TRACE(c.view);
    chase->view = c.view;
    world.StepFrames(240);  // settled behind the standing car
    const Vector3 still = Eye();
    const Vector3 looking = camera->transform()->forward();
    float widest[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      driven->impacted.Raise(i == 0 ? 2000.f : 20000.f);  // a bump, then a crash
      for (int frame = 0; frame < 15; ++frame) {
        world.StepFrames(1);
        widest[i] = std::max(widest[i], Vector3::Distance(Eye(), still) +
                                            Vector3::Distance(camera->transform()->forward(), looking));
      }
      world.StepFrames(60);  // a second on, the view is still again
      EXPECT_NEAR(Vector3::Distance(Eye(), still), 0, 1e-3f);
      EXPECT_NEAR(Vector3::Distance(camera->transform()->forward(), looking), 0, 1e-3f);
    }
    if (c.shakes) {
      EXPECT_GT(widest[0], 0.01f);
      EXPECT_GT(widest[1], 2 * widest[0]);
    } else {
      EXPECT_EQ(widest[0] + widest[1], 0);
      EXPECT_EQ(chase->shakeAmplitude(), 0);
    }
  }
}

}  // namespace
}  // namespace freeride
