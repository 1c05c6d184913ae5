/*
 * Checks the component that places a car in front of the player and decides when its button is
 * offered. The fixture builds player, car and button in code and wires them before the first
 * frame, because start-up hides the button and attaches its listener then. The tests move
 * transforms directly and step frames so that the component notices distance and movement, while
 * VehicleSceneManager tells it whether the player is driving.
 */
#include "garage/car_repositioner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "garage/registration.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  return (a - b).magnitude() < eps;
}

class CarRepositionerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterCharacterPackageComponents(*ComponentRegistry::Instance());
    RegisterGarageComponents(*ComponentRegistry::Instance());
    player = world.CreateObject("Player");
    car = world.CreateObject("Car");
    button = world.CreateObject("RepositionButton")->AddComponent<Button>();
    repositioner = car->AddComponent<CarRepositioner>();
    repositioner->player = player->transform();
    repositioner->car = car->transform();
    repositioner->repositionButton = button;
  }

  // Enough frames for a physics step or two.
  void Frames(int n = 3) { world.StepFrames(n); }

  // Owns the objects that the raw pointers below refer to.
  World world;
  GameObject* player;
  GameObject* car;
  Button* button;
  CarRepositioner* repositioner;
};

TEST_F(CarRepositionerTest, TheCarLandsThreeUnitsAheadOfThePlayerAtItsOwnHeightFacingTheSameWay) {
  struct Case {
    const char* name;
    Quaternion facing;
    Vector3 expected;
  };
  // Pitched up 30 degrees, the 3 units ahead split into 2.6 along the ground and 1.5 upwards. The
  // upward part is dropped because the car keeps its own height of 0.7, so z becomes about 7.6.
  const float ahead = 3 * std::cos(30 * Quaternion::kDegToRad);  // about 2.6
  const Case cases[] = {
      {"level, facing +Z", Quaternion::identity(), {10, 0.7f, 8}},
      {"looking 30 degrees up a slope", Quaternion::Euler(-30, 0, 0), {10, 0.7f, 5 + ahead}},
      {"facing +X", Quaternion::Euler(0, 90, 0), {13, 0.7f, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->transform()->SetPositionAndRotation({10, 0, 5}, c.facing);
    // Each case starts with the car far off and turned another way, so a result left over from the
    // case before cannot pass.
    car->transform()->SetPositionAndRotation({-4, 0.7f, 20}, Quaternion::Euler(0, 200, 0));
    Frames();
    // At this distance the button would be hidden anyway. Showing it by hand proves that
    // RepositionCar itself hides it.
    button->gameObject()->SetActive(true);
    repositioner->RepositionCar();
    EXPECT_TRUE(Near(car->transform()->position(), c.expected));
    EXPECT_TRUE(Near(car->transform()->forward(), player->transform()->forward()));  // tilt included
    EXPECT_TRUE(Near(car->transform()->up(), player->transform()->up()));
    EXPECT_FALSE(button->gameObject()->activeSelf());
  }
  // The tilted case really is pitched up by 30 degrees.
  player->transform()->SetRotation(Quaternion::Euler(-30, 0, 0));
  repositioner->RepositionCar();
  Vector3 f = car->transform()->forward();
  // The y of a unit forward vector is the sine of its pitch: 0.5 here, which gives 30 degrees. The
  // comparisons above would also hold if both objects were level.
  EXPECT_NEAR(std::asin(f.y) / Quaternion::kDegToRad, 30, 1e-3);
}

TEST_F(CarRepositionerTest, TheButtonIsOfferedOnlyToThePlayerOnFootNearTheStoppedCar) {
  button->gameObject()->SetActive(true);
  player->transform()->SetPosition({0, 0, 0});
  car->transform()->SetPosition({4, 0, 0});
  world.Step();  // start-up hides the button
  EXPECT_FALSE(button->gameObject()->activeSelf());
  Frames();
  EXPECT_TRUE(button->gameObject()->activeSelf());  // 4 units from a car that stands still

  player->transform()->SetPosition({-1.5f, 0, 0});  // 5.5 units away
  Frames();
  EXPECT_FALSE(button->gameObject()->activeSelf());
  // The limit is inclusive: 4 - (-1) = 5 still counts as near.
  player->transform()->SetPosition({-1, 0, 0});  // exactly 5
  Frames();
  EXPECT_TRUE(button->gameObject()->activeSelf());

  // Distance and standstill still allow the button here, so only the player being in control hides
  // it.
  VehicleSceneManager::Instance()->SetPlayerInControl(true);
  Frames();
  EXPECT_FALSE(button->gameObject()->activeSelf());
  VehicleSceneManager::Instance()->SetPlayerInControl(false);
  Frames();
  EXPECT_TRUE(button->gameObject()->activeSelf());

  // A moving car is not offered; the movement check tells when it starts and stops.
  player->transform()->SetPosition({0, 0, 0});
  // Capture begins only now, so messages from the earlier moves do not count towards the two
  // expected below.
  LogCapture log;
  for (int i = 0; i < 6; ++i) {
    car->transform()->SetPosition(car->transform()->position() + Vector3{0, 0, 0.01f});
    world.Step();
    // The movement check may need some frames to notice, so the button may stay up until isStopped
    // turns false, but not after. The car drifts just 0.06 units in all, which rules out distance
    // as the reason for hiding.
    EXPECT_FALSE(button->gameObject()->activeSelf() && !repositioner->isStopped);
  }
  EXPECT_FALSE(repositioner->isStopped);
  EXPECT_FALSE(button->gameObject()->activeSelf());
  Frames();
  EXPECT_TRUE(repositioner->isStopped);
  EXPECT_TRUE(button->gameObject()->activeSelf());
  // One message for the start and one for the stop; logging on each moving frame would raise the
  // count.
  EXPECT_EQ(log.Count(LogLevel::Info), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Car started moving"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Car stopped"));
}

TEST_F(CarRepositionerTest, TheButtonMovesOnlyTheCarOnShow) {
  GameObject* other = world.CreateObject("OtherCar");
  auto* hidden = other->AddComponent<CarRepositioner>();
  hidden->player = player->transform();
  hidden->car = other->transform();
  hidden->repositionButton = button;
  other->transform()->SetPosition({50, 0, 50});
  player->transform()->SetPosition({0, 0, 0});
  car->transform()->SetPosition({2, 0, 0});
  // Both cars must be active for this first run, or the second would not attach its listener and
  // the click below would prove nothing.
  Frames();                 // both start and wire the one button
  other->SetActive(false);  // the garage shows the first car
  Frames();
  ASSERT_TRUE(button->gameObject()->activeSelf());

  ASSERT_TRUE(button->Click());
  // The player stands at the origin facing +Z, so 3 units ahead at the car's height of 0 is {0, 0,
  // 3}.
  EXPECT_TRUE(Near(car->transform()->position(), {0, 0, 3}));
  EXPECT_TRUE(Near(other->transform()->position(), {50, 0, 50}));
  EXPECT_FALSE(button->gameObject()->activeSelf());
  // Its job done, it stays hidden while the car stands where it was put, settling included.
  car->transform()->SetPosition({0, -0.3f, 3.5f});
  // The car has shifted by about 0.58 from {0, 0, 3}, which still counts as standing where it was
  // put.
  Frames(10);
  EXPECT_FALSE(button->gameObject()->activeSelf());
  car->transform()->SetPosition({2, 0, 3});  // driven or pushed away from there
  // Now it is 2 units from that spot and about 3.6 from the player, within reach, so the button
  // returns once the car counts as stopped.
  Frames(10);
  EXPECT_TRUE(button->gameObject()->activeSelf());
}

TEST_F(CarRepositionerTest, WithoutAButtonStartUpWiresNothingAndRepositioningStillWorks) {
  // Has to be cleared before the first frame, since start-up is when the listener is attached.
  repositioner->repositionButton = nullptr;
  Frames();
  EXPECT_TRUE(button->gameObject()->activeSelf());  // not its button: left alone
  EXPECT_EQ(button->onClick.listenerCount(), 0);
  repositioner->RepositionCar();
  EXPECT_TRUE(Near(car->transform()->position(), {0, 0, 3}));
}

}  // namespace
}  // namespace freeride
