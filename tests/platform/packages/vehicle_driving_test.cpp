// The cars of the gameplay scene on the physics: each test loads the ground and one car as authored.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/registration.h"
#include "garage/car_repositioner.h"
#include "helpers/driving_scene.h"
#include "helpers/rotation_angles.h"
#include "platform/engine/world.h"
#include "platform/packages/character/character_body.h"
#include "platform/packages/character/character_controller.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/changeable_wheels.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// A character standing with its feet at `at`, solid for the cars.
Json Walker(Vector3 at) {
  return {{"name", "Walker"},
          {"layer", "Player"},
          {"position", {at.x, at.y, at.z}},
          {"components",
           {{{"type", "PlayerCharacter"}}, {{"type", "CharacterController"}}, {{"type", "CharacterBody"}}}}};
}

class DrivingTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllComponents(*ComponentRegistry::Instance()); }

  // The car, driven by the player; facing +Z at the origin of the straight.
  Vehicle* Load(const std::string& car, const Json& extra = Json::array()) {
    Vehicle* v = test::LoadDrivenCar(world, car, extra);
    body = v->gameObject()->GetComponent<Rigidbody>();
    return v;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02);
  }
  // Full throttle until the speedometer shows `kmh`; the seconds it took (or -1 after a minute).
  float Accelerate(Vehicle* car, float kmh) {
    car->SetThrottle(1);
    for (int step = 1; step <= 3000; ++step) {
      Steps(1);
      if (car->speed() * 3.6f >= kmh) return step * 0.02f;
    }
    return -1;
  }
  // Metres from the press of the brake to standing.
  float BrakeToStop(Vehicle* car) {
    const Vector3 from = car->transform()->position();
    car->SetThrottle(-1);
    for (int step = 0; step < 1000 && car->speed() > 0.01f; ++step) Steps(1);
    car->SetThrottle(0);
    return (car->transform()->position() - from).magnitude();
  }
  void FitTyre(Vehicle* car, const std::string& set) {
    ASSERT_TRUE(ChangeableWheels::ChangeWheels(car, world.Find(set, true), true));
  }

  World world;
  Rigidbody* body = nullptr;
};

TEST_F(DrivingTest, EachCarReachesAHundredInItsDesignedTimeAndTopsOutAtItsLimiter) {
  struct Design {
    const char* car;
    float minSeconds, maxSeconds;  // 0 to 100 km/h
  };
  for (Design d : {Design{"Car0", 7.5f, 9.5f}, Design{"Car1", 5, 6.5f}, Design{"Car2", 5.5f, 7},
                   Design{"Car3", 4.2f, 5.5f}, Design{"Car4", 6.5f, 8.5f}}) {
    SCOPED_TRACE(d.car);
    Vehicle* car = Load(d.car);
    Steps(25);
    EXPECT_TRUE(body->IsSleeping());  // parked on its springs
    const float mass = body->mass;
    EXPECT_GE(mass, 1100);
    EXPECT_LE(mass, 1800);
    EXPECT_LT(body->worldCenterOfMass().y, 0.55f);  // carried low

    float seconds = Accelerate(car, 100);
    EXPECT_GE(seconds, d.minSeconds);
    EXPECT_LE(seconds, d.maxSeconds);
    EXPECT_GT(car->gear(), 1);
    EXPECT_GT(car->engineRPM(), car->idleRPM());
    EXPECT_LE(car->engineRPM(), car->maxEngineRPM());
    EXPECT_FLOAT_EQ(car->throttleInput(), 1);
    Steps(50 * 60);
    EXPECT_NEAR(car->speed(), car->maxSpeed, car->maxSpeed * 0.03f);
  }
}

TEST_F(DrivingTest, BrakingFromAHundredStopsWithinWhatTheTyresGripAllows) {
  struct Case {
    const char* car;
    const char* tyres;
  };
  for (Case c : {Case{"Car0", "StockWheel"}, Case{"Car0", "SportWheel"}, Case{"Car0", "OffroadWheel"},
                 Case{"Car0", "DriftWheel"}, Case{"Car1", "StockWheel"}, Case{"Car2", "StockWheel"},
                 Case{"Car3", "StockWheel"}, Case{"Car4", "StockWheel"}}) {
    SCOPED_TRACE(std::string(c.car) + " on " + c.tyres);
    Vehicle* car = Load(c.car);
    FitTyre(car, c.tyres);
    ASSERT_GT(Accelerate(car, 100), 0);
    const float v = car->speed();
    const float grip = car->tyreFriction * car->AllWheelColliders()[0]->grip;
    const float physicsAllows = v * v / (2 * 9.81f * grip);  // all four tyres at their peak, all the way
    const float metres = BrakeToStop(car);
    EXPECT_GE(metres, physicsAllows * 0.93f);  // the air and the rolling tyres help a little, no more
    EXPECT_LE(metres, physicsAllows * 1.12f);
    EXPECT_NEAR(car->speed(), 0, 0.05f);
    EXPECT_NEAR(car->transform()->position().x, 4, 0.5f);  // straight, without pulling aside
  }
}

TEST_F(DrivingTest, OnTheSkidpadTheTractionHelperSlidesLessThanTheDriftMode) {
  // The game's own presets; the traction helper is the most in "Racing" and the least in "Drift".
  ASSERT_NE(LoadVehicleSettings(world, fs::path(FREERIDE_ASSETS_DIR) / "vehicle-settings.json"), nullptr);
  std::map<std::string, float> slide;
  for (int preset : {1, 2}) {
    Vehicle* car = Load("Car1");
    ASSERT_NE(VehicleSettings::Instance()->SelectBehavior(preset), nullptr);
    ASSERT_GT(Accelerate(car, 50), 0);
    car->SetSteer(0.1f);  // a wide circle, throttle flat: the rear of this car steps out
    float sum = 0;
    for (int step = 0; step < 400; ++step) {
      Steps(1);
      sum += car->sidewaysSlip();
    }
    slide[car->CurrentBehavior().name] = sum / 400;
  }
  EXPECT_LT(slide["Racing"] * 3, slide["Drift"]) << slide["Racing"] << " against " << slide["Drift"];
}

TEST_F(DrivingTest, BiggerTyresRaiseTheChassisByTheirExtraRadiusAndGearUp) {
  // The garage's tyre size scales each wheel collider's object (and its model) by the same factor.
  std::vector<float> height, shift;
  for (float size : {1.f, 1.3f}) {
    Vehicle* car = Load("Car0");
    Steps(25);
    ASSERT_TRUE(body->IsSleeping());
    for (WheelCollider* w : car->AllWheelColliders()) w->transform()->SetLocalScale({size, size, size});
    Steps(150);  // the new tyres wake the car, which settles on them
    EXPECT_TRUE(body->IsSleeping()) << size;
    height.push_back(car->transform()->position().y);
    car->SetThrottle(1);
    while (car->gear() == 1) Steps(1);
    shift.push_back(car->speed());  // the first change comes at the same revs
  }
  EXPECT_NEAR(height[1] - height[0], 0.35f * 0.3f, 0.002f);
  EXPECT_NEAR(shift[1] / shift[0], 1.3f, 0.06f);
}

TEST_F(DrivingTest, ASleepingCarStandsOnResizedTyresAtOnce) {
  // The garage resizes the tyres of a parked, sleeping car and says so (FitWheels); a script that only
  // scales them gets the same at the next physics step. The tyres' bottoms stay on the ground all along:
  // the chassis and the wheels move up or down by what the radius changed by, and nothing settles after.
  for (bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "announced" : "found at the next step");
    Vehicle* car = Load("Car0");
    Steps(25);
    ASSERT_TRUE(body->IsSleeping());
    const float rest = car->transform()->position().y;
    for (float size : {1.3f, 1.f}) {
      for (WheelCollider* w : car->AllWheelColliders()) {
        w->transform()->SetLocalScale({size, size, size});
        w->wheelModel->SetLocalScale({size, size, size});
      }
      if (announced)
        car->FitWheels();
      else
        Steps(1);
      const float lift = 0.35f * (size - 1);
      EXPECT_NEAR(car->transform()->position().y - rest, lift, 1e-4f) << size;
      for (WheelCollider* w : car->AllWheelColliders())
        EXPECT_NEAR(w->wheelModel->position().y - 0.35f * size, 0, 0.005f) << size;  // on the ground
      Steps(100);
      EXPECT_TRUE(body->IsSleeping()) << size;
      EXPECT_NEAR(car->transform()->position().y - rest, lift, 0.002f) << size;
    }
  }
}

TEST_F(DrivingTest, AtTopSpeedACarStopsAtAThinWallHeadOnOrSliding) {
  const Json wall = Json::array(
      {{{"name", "Wall"},
        {"position", {0, 0, 60}},
        {"components", {{{"type", "BoxCollider"}, {"center", {0, 2, 0}}, {"size", {60, 4, 0.2}}}}}}});
  for (bool sideways : {false, true}) {
    SCOPED_TRACE(sideways ? "sliding sideways" : "head on");
    Vehicle* car = Load("Car3", wall);  // the fastest car
    float hardest = 0;
    car->impacted.Subscribe([&](float impulse) { hardest = std::max(hardest, impulse); });
    Steps(5);
    if (sideways) car->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    body->SetVelocity({0, 0, car->maxSpeed});
    float furthest = 0;
    for (int step = 0; step < 150; ++step) {
      Steps(1);
      furthest = std::max(furthest, car->transform()->position().z);
    }
    EXPECT_LT(furthest, 60);
    EXPECT_LT(body->velocity().magnitude(), 0.2f * car->maxSpeed);  // what is left bounced off
    EXPECT_GT(hardest, 0.3f * body->mass * car->maxSpeed);          // the wall took most of its momentum
  }
}

// Degrees of the car's heading about the vertical, from +Z towards +X.
float Yaw(const Vehicle* car) {
  const Vector3 f = car->transform()->forward();
  return std::atan2(f.x, f.z) / Quaternion::kDegToRad;
}

TEST_F(DrivingTest, ACarOnItsSideScrapesToAStopWithinAFewMetres) {
  Vehicle* car = Load("Car0");
  car->transform()->SetPositionAndRotation({4, 1, 6}, Quaternion::Euler(0, 0, 90));
  Steps(100);  // down on its side, at rest
  ASSERT_EQ(car->groundedWheels(), 0);
  const Vector3 from = car->transform()->position();
  body->SetVelocity({0, 0, 10});
  for (int step = 0; step < 250 && body->velocity().magnitude() > 0.05f; ++step) Steps(1);
  EXPECT_LT(body->velocity().magnitude(), 0.05f);
  EXPECT_LT((car->transform()->position() - from).magnitude(), 9);  // the body scrapes, about 0.7 g
}

TEST_F(DrivingTest, AGlancingWallHitKeepsPartOfTheSpeedAndTurnsTheCarAlongTheWall) {
  const Json wall = Json::array(
      {{{"name", "Wall"},
        {"position", {12, 0, 100}},
        {"components", {{{"type", "BoxCollider"}, {"center", {0, 2, 0}}, {"size", {0.5, 4, 200}}}}}}});
  struct Case {
    float degrees;  // into the wall, which runs along +Z
    float speed;    // m/s
    float away;     // m/s the car comes off the wall at, at least
  };
  for (Case c : {Case{20, 15, 0}, Case{20, 30, 0.2f}, Case{40, 15, 0}, Case{40, 30, 1}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees at " << c.speed << " m/s");
    Vehicle* car = Load("Car1", wall);
    Steps(5);
    car->transform()->SetRotation(Quaternion::Euler(0, c.degrees, 0));
    body->SetVelocity(car->transform()->forward() * c.speed);
    float hardest = 0;
    car->impacted.Subscribe([&](float impulse) { hardest = std::max(hardest, impulse); });
    float away = 0;  // m/s, the fastest the car came off the wall (a car that stuck to it came off at 0.25)
    for (int step = 0; step < 75; ++step) {
      Steps(1);
      if (hardest > 0) away = std::max(away, -body->velocity().x);
    }
    EXPECT_GT(hardest, 0);
    EXPECT_GE(away, c.away);
    EXPECT_GT(body->velocity().magnitude(), 0.5f * c.speed);
    EXPECT_LT(std::abs(Yaw(car)), c.degrees / 2);  // turned towards the wall's line
    EXPECT_LT(car->transform()->position().x, 12);
  }
}

TEST_F(DrivingTest, WithItsNoseOnAWallGasAndFullLockTurnTheCarAway) {
  // The wall 10 cm ahead of the bumper: the car drives up to it, then steers with the throttle flat.
  const Json wall = Json::array(
      {{{"name", "Wall"},
        {"position", {0, 0, 8.45}},
        {"components", {{{"type", "BoxCollider"}, {"center", {0, 2, 0}}, {"size", {60, 4, 0.5}}}}}}});
  for (const char* name : {"Car0", "Car1", "Car2", "Car3", "Car4"})  // front, rear and all-wheel drive
    for (float steer : {1.f, -1.f}) {
      SCOPED_TRACE(testing::Message() << name << " steering " << steer);
      Vehicle* car = Load(name, wall);
      Steps(25);
      car->SetThrottle(1);
      Steps(50);
      ASSERT_LT(std::abs(car->speed()), 0.05f);  // stopped against the wall
      car->SetSteer(steer);
      Steps(150);
      EXPECT_GT(Yaw(car) * steer, 30);
      Steps(50);
      EXPECT_GT(car->speed(), 1.5f);  // off the wall and driving away along it
    }
}

TEST_F(DrivingTest, ACarWithOneSideUpTheJumpRampLandsOnItsWheels) {
  // The jump ramp's slab (2.2 m at its lip) under the right wheels only, the left ones on the ground.
  const Json ramp = Json::array({{{"name", "Ramp"},
                                  {"position", {8, 0.9518, 80}},
                                  {"rotation", {-8.9306, 0, 0}},
                                  {"components", {{{"type", "BoxCollider"}, {"size", {8, 0.3, 14.1718}}}}}}});
  for (const char* name : {"Car0", "Car1", "Car2", "Car3", "Car4"}) {
    SCOPED_TRACE(name);
    Vehicle* car = Load(name, ramp);
    Steps(5);
    body->SetVelocity({0, 0, 60 / 3.6f});
    car->SetThrottle(0.5f);
    float worst = 0;  // degrees the car leant over
    for (int step = 0; step < 300; ++step) {
      Steps(1);
      worst =
          std::max(worst, std::acos(std::clamp(car->transform()->up().y, -1.f, 1.f)) / Quaternion::kDegToRad);
    }
    EXPECT_LT(worst, 50);
    EXPECT_GT(car->transform()->up().y, 0.99f);
    EXPECT_EQ(car->groundedWheels(), 4);
  }
}

TEST_F(DrivingTest, ACarRunningIntoAParkedOneShuntsItAndStaysBehindIt) {
  Vehicle* car = Load("Car1");
  GameObject* parked = world.Instantiate(*car->gameObject());
  parked->transform()->SetPosition({4, 0, 40});
  VehicleSceneManager::Instance()->SetActivePlayerVehicle(car);  // the copy registered itself
  Steps(30);
  int hits = 0;
  car->impacted.Subscribe([&](float) { ++hits; });
  ASSERT_GT(Accelerate(car, 50), 0);
  car->SetThrottle(0);
  for (int step = 0; step < 250; ++step) Steps(1);
  EXPECT_GT(hits, 0);
  EXPECT_GT(parked->transform()->position().z, 41);  // shunted forwards, brakes and all
  EXPECT_LT(car->transform()->position().z, parked->transform()->position().z - 3);
}

TEST_F(DrivingTest, PedalsGearboxHandbrakeAndTheParkedCar) {
  Vehicle* car = Load("Car0");
  Steps(25);
  ASSERT_TRUE(body->IsSleeping());
  EXPECT_EQ(car->engineRPM(), car->idleRPM());  // someone is at the wheel

  // Holding the brake at a stop selects reverse, and the car backs off up to its limit.
  car->SetThrottle(-1);
  Steps(400);
  EXPECT_EQ(car->gear(), -1);
  EXPECT_NEAR(car->speed(), -car->maxReverseSpeed, 1);
  car->SetThrottle(1);  // now the brake; once stopped, first gear
  Steps(150);
  EXPECT_EQ(car->gear(), 1);
  EXPECT_GT(car->speed(), 1);

  // The handbrake locks the rear wheels: at speed the car slows down on them, the front ones roll.
  ASSERT_GT(Accelerate(car, 60), 0);
  car->SetThrottle(0);
  car->SetHandbrake(true);
  const float before = car->speed();
  Steps(50);
  EXPECT_LT(car->speed(), before - 2.5f);
  car->SetHandbrake(false);

  // The driver leaves: the parked car brakes to a stop and sleeps; its engine is off.
  VehicleSceneManager::Instance()->SetPlayerInControl(false);
  Steps(400);
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(car->engineRPM(), 0);
  car->SetThrottle(1);  // nobody drives it
  Steps(50);
  EXPECT_TRUE(body->IsSleeping());
}

// A locked wheel on a car still rolling forwards stays locked: the brake never turns it backwards, however
// fast the car was going when the handbrake went on.
TEST_F(DrivingTest, TheHandbrakeLocksTheRearWheelsWithoutTurningThemBackwards) {
  Vehicle* car = Load("Car0");
  std::vector<Transform*> rear;
  for (auto* w : car->AllWheelColliders())
    if (car->transform()->InverseTransformPoint(w->transform()->position()).z < 0 && w->wheelModel)
      rear.push_back(w->wheelModel.get());
  ASSERT_EQ(rear.size(), 2u);
  // The model's turn about the car's right axis since the last step, degrees (forwards positive).
  std::vector<Quaternion> last(rear.size());
  auto turned = [&](size_t i) {
    const Quaternion now = car->transform()->rotation().Inverse() * rear[i]->rotation();
    const float degrees = AngleAbout(now * last[i].Inverse(), Vector3::right());
    last[i] = now;
    return degrees;
  };
  for (float kmh : {8.f, 30.f, 60.f, 100.f}) {
    SCOPED_TRACE(kmh);
    ASSERT_GT(Accelerate(car, kmh), 0);
    car->SetThrottle(0);
    car->SetHandbrake(true);
    for (size_t i = 0; i < rear.size(); ++i) turned(i);
    float backwards = 0;  // the most a rear wheel turned back in one step
    for (int step = 0; step < 600; ++step) {
      Steps(1);
      for (size_t i = 0; i < rear.size(); ++i) backwards = std::max(backwards, -turned(i));
    }
    EXPECT_LT(backwards, 0.01f);
    EXPECT_NEAR(car->speed(), 0, 0.05f);  // slid to a stop on the locked wheels
    car->SetHandbrake(false);
  }
}

TEST_F(DrivingTest, SteeringIsBoundedByThePresetAndItsHelpersShapeTheTurn) {
  struct Result {
    float lock, slipAngle, yawLeft;
  };
  auto run = [&](BehaviorPreset preset) {
    AddVehicleSettings(world, {preset});
    VehicleSettings::Instance()->overrideBehavior = true;
    Vehicle* car = Load("Car1");
    Result r{};
    car->SetSteer(-1);
    Steps(20);
    r.lock = car->steerAngle();  // standing: full lock
    car->SetSteer(0);
    EXPECT_GT(Accelerate(car, 50), 0);
    car->SetSteer(-0.1f);  // the skidpad, sliding: nothing holds the throttle back
    for (int step = 0; step < 400; ++step) {
      Steps(1);
      const Vector3 heading = car->transform()->forward(), v = body->velocity().normalized();
      r.slipAngle += std::acos(std::clamp(Vector3::Dot(heading, v), -1.f, 1.f)) / 400;
    }
    // Thrown up in the air with a spin: only the angular drag slows it.
    car->transform()->SetPosition(car->transform()->position() + Vector3{0, 30, 0});
    body->SetAngularVelocity({0, 2, 0});
    Steps(25);
    r.yawLeft = std::abs(body->angularVelocity().y);
    return r;
  };
  Result loose = run({"Loose", 0, 0.05f, 0, 30});
  Result helped = run({"Helped", 1, 0.05f, 6, 30});
  Result narrow = run({"Narrow", 0, 0.05f, 0, 20});
  EXPECT_NEAR(loose.lock, -30, 1e-3f);
  EXPECT_NEAR(narrow.lock, -20, 1e-3f);
  EXPECT_LT(helped.slipAngle, loose.slipAngle * 0.6f);  // the velocity follows the heading
  EXPECT_LT(helped.yawLeft, loose.yawLeft * 0.2f);      // the yaw dies out
}

TEST_F(DrivingTest, ACarOnItsRoofIsPutBackOnItsWheelsByTheRepositioner) {
  Vehicle* car = Load("Car0");
  car->transform()->SetPositionAndRotation({4, 1.8f, 6}, Quaternion::Euler(0, 0, 180));
  Steps(200);
  EXPECT_TRUE(body->IsSleeping());  // stopped on its roof: the repositioner offers its button
  EXPECT_EQ(car->groundedWheels(), 0);
  EXPECT_LT(car->transform()->up().y, -0.9f);

  GameObject* player = world.CreateObject("Player");
  player->transform()->SetPosition({10, 0, 5});
  auto* repositioner = car->gameObject()->AddComponent<CarRepositioner>();
  repositioner->player = player->transform();
  repositioner->car = car->transform();
  repositioner->RepositionCar();
  Steps(200);
  EXPECT_GT(car->transform()->up().y, 0.999f);
  EXPECT_EQ(car->groundedWheels(), 4);
  EXPECT_NEAR(car->transform()->position().x, 10, 0.05f);
  EXPECT_NEAR(car->transform()->position().z, 8, 0.05f);
  EXPECT_NEAR(car->transform()->position().y, 0, 0.002f);  // back on its springs, at rest
}

TEST_F(DrivingTest, TheSameInputsGiveTheSameDriveBitForBit) {
  std::vector<std::pair<Vector3, Quaternion>> poses;
  for (int run = 0; run < 2; ++run) {
    Vehicle* car = Load("Car1");
    car->SetThrottle(1);
    Steps(100);
    car->SetSteer(-0.7f);
    Steps(80);
    car->SetHandbrake(true);
    Steps(40);
    poses.emplace_back(car->transform()->position(), car->transform()->rotation());
  }
  EXPECT_EQ(poses[0].first, poses[1].first);
  EXPECT_EQ(poses[0].second.x, poses[1].second.x);
  EXPECT_EQ(poses[0].second.w, poses[1].second.w);
}

TEST_F(DrivingTest, ACarDrivenAtAStandingCharacterStopsOnItsNearSide) {
  for (float kmh : {15.f, 60.f, 100.f}) {
    SCOPED_TRACE(kmh);
    Vehicle* car = Load("Car0", Json::array({Walker({4, 0, 40})}));
    Transform* walker = world.Find("Walker")->transform();
    Steps(5);
    ASSERT_TRUE(walker->gameObject()->GetComponent<CharacterBody>()->solid());
    body->SetVelocity({0, 0, kmh / 3.6f});
    car->SetThrottle(1);  // and it keeps pushing
    float furthest = 0;
    for (int step = 0; step < 250; ++step) {
      Steps(1);
      furthest = std::max(furthest, car->transform()->position().z);
    }
    EXPECT_LT(furthest, 40 - 1.5f);  // the car's centre stays more than its half length short
    EXPECT_LT(body->velocity().magnitude(), 3);
    EXPECT_EQ(walker->position(), Vector3(4, 0, 40));  // not thrown anywhere
  }
}

TEST_F(DrivingTest, GettingInAndOutOrBeingPlacedInsideACarLeavesItWhereItWas) {
  Vehicle* car = Load("Car0", Json::array({Walker({2.5f, 0, 6})}));
  VehicleSceneManager::Instance()->SetPlayerInControl(false);
  GameObject* walker = world.Find("Walker");
  auto* character = walker->GetComponent<PlayerCharacter>();
  auto* solid = walker->GetComponent<CharacterBody>();
  Steps(50);
  ASSERT_TRUE(body->IsSleeping());
  ASSERT_TRUE(solid->solid());
  const Vector3 parked = car->transform()->position();
  float fastest = 0;
  auto watch = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      fastest = std::max(fastest, body->velocity().magnitude());
    }
  };

  character->EnterVehicle();
  ASSERT_TRUE(character->riding());
  watch(1);
  EXPECT_FALSE(solid->solid());
  VehicleSceneManager::Instance()->SetPlayerInControl(false);  // in the seat, hands off
  watch(20);
  character->ExitVehicle();
  ASSERT_FALSE(character->riding());
  watch(20);
  EXPECT_TRUE(solid->solid());

  // A script's placing of the character in the middle of the car, as the door scenario does.
  walker->transform()->SetPosition(parked);
  watch(20);
  EXPECT_FALSE(solid->solid());
  walker->transform()->SetPosition({0, 0, 6});  // clear again: solid again
  watch(1);
  EXPECT_TRUE(solid->solid());

  EXPECT_LT(fastest, 0.05f);
  EXPECT_LT(Vector3::Distance(car->transform()->position(), parked), 0.01f);

  // A copy of the character brings its own capsule, not a second one beside the copied one.
  GameObject* copy = world.Instantiate(*walker);
  GameObject* copied = copy->GetComponent<CharacterBody>()->body.get();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->transform()->parent(), copy->transform());
  EXPECT_EQ(copy->transform()->children().size(), 1u);
}

TEST_F(DrivingTest, ACarThatStoppedAgainstAStillCharacterFallsAsleep) {
  Vehicle* car = Load("Car0", Json::array({Walker({4, 0, 12})}));
  Steps(5);
  body->SetVelocity({0, 0, 2});
  car->SetThrottle(0.3f);
  Steps(100);
  // Against the character: its nose (2.1 m ahead of its centre) at the capsule's near side.
  ASSERT_NEAR(car->transform()->position().z, 12 - 0.3f - 2.1f, 0.05f);
  VehicleSceneManager::Instance()->SetPlayerInControl(false);  // the driver lets go: it brakes and parks
  Steps(200);
  EXPECT_TRUE(body->IsSleeping());
}

}  // namespace
}  // namespace freeride
