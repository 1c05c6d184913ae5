#include "garage/car_stats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "garage/registration.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/physics/registration.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

// Three cars whose speed, power per kilogram and grip rank differently, the third one switched off as
// the garage keeps the cars not on show.
const char* kScene = R"({"objects": [
  {"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [100, 1, 100]}]},
  {"name": "A", "position": [0, 0, 0], "components": [
     {"type": "Vehicle", "maxSpeed": 40, "engineTorque": 200, "tyreFriction": 0.9},
     {"type": "Rigidbody", "mass": 1200}],
   "children": [{"name": "W", "components": [{"type": "WheelCollider", "radius": 0.35}]}]},
  {"name": "B", "position": [10, 0, 0], "components": [
     {"type": "Vehicle", "maxSpeed": 60, "engineTorque": 400, "tyreFriction": 1.1},
     {"type": "Rigidbody", "mass": 1500}],
   "children": [{"name": "W", "components": [{"type": "WheelCollider", "radius": 0.35}]}]},
  {"name": "C", "active": false, "position": [20, 0, 0], "components": [
     {"type": "Vehicle", "maxSpeed": 50, "engineTorque": 300, "tyreFriction": 1.0},
     {"type": "Rigidbody", "mass": 1000}],
   "children": [{"name": "W", "components": [{"type": "WheelCollider", "radius": 0.35}]}]},
  {"name": "Card", "components": [{"type": "Image"}],
   "children": [{"name": "S0", "components": [{"type": "Image"}]}, {"name": "S1", "components": [{"type": "Image"}]},
     {"name": "S2", "components": [{"type": "Image"}]}, {"name": "P0", "components": [{"type": "Image"}]},
     {"name": "P1", "components": [{"type": "Image"}]}, {"name": "P2", "components": [{"type": "Image"}]},
     {"name": "G0", "components": [{"type": "Image"}]}, {"name": "G1", "components": [{"type": "Image"}]},
     {"name": "G2", "components": [{"type": "Image"}]}]},
  {"name": "Garage", "components": [{"type": "CarStatsBars", "cars": ["A", "B", "C"],
     "speedBars": ["Card/S0", "Card/S1", "Card/S2"], "accelerationBars": ["Card/P0", "Card/P1", "Card/P2"],
     "gripBars": ["Card/G0", "Card/G1", "Card/G2"]}]}
]})";

class CarStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterVehiclePackageComponents(*ComponentRegistry::Instance());
    RegisterGarageComponents(*ComponentRegistry::Instance());
    world.LoadSceneFromJson("GamePlay", kScene, "GamePlay.json");
    world.StepFrames(1);
  }
  float Fill(const char* bar) { return world.Find(bar, true)->GetComponent<Image>()->fillAmount(); }
  Vehicle* Car(const char* name) { return world.Find(name, true)->GetComponent<Vehicle>(); }

  World world;
};

// Speed ranks B, C, A (their limiters); power per kilogram C, B, A; grip B, C, A: each bar follows its
// own tunable, a quarter for the weakest and full for the best.
TEST_F(CarStatsTest, CardBarsRankTheCarsAsTheirTunablesDo) {
  const struct {
    const char* bars[3];
    float fills[3];
  } rows[] = {{{"S0", "S1", "S2"}, {0.25f, 1, 0.625f}}, {{"G0", "G1", "G2"}, {0.25f, 1, 0.625f}}};
  for (const auto& row : rows)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Fill(row.bars[i]), row.fills[i], 1e-4f) << row.bars[i];
  // Power per kilogram: the light C first, then B, then A.
  EXPECT_FLOAT_EQ(Fill("P2"), 1);
  EXPECT_GT(Fill("P1"), Fill("P0"));
  EXPECT_FLOAT_EQ(Fill("P0"), 0.25f);
  EXPECT_LT(Fill("P1"), 1);
}

// Without a limiter in the way, the top speed is where drag takes all of the engine's power, or the
// redline in top gear on small wheels.
TEST_F(CarStatsTest, TopSpeedIsTheLowestOfLimiterDragAndGearing) {
  Vehicle& a = *Car("A");
  const CarStats limited = StatsOf(a, 1200, 0.35f);
  EXPECT_FLOAT_EQ(limited.topSpeed, 40);
  a.maxSpeed = 500;
  const float power = StatsOf(a, 1, 0.35f).power;  // W, at one kilogram
  EXPECT_NEAR(StatsOf(a, 1200, 0.35f).topSpeed, std::cbrt(power / a.airDrag), 1e-3f);
  // 0.1 m wheels at the redline in top gear: 6500 rev/min over 0.76 * 3.7.
  EXPECT_NEAR(StatsOf(a, 1200, 0.1f).topSpeed, 6500 * 2 * 3.14159265f / 60 * 0.1f / (0.76f * 3.7f), 0.05f);
  EXPECT_FLOAT_EQ(StatsOf(a, 2400, 0.35f).power * 2, StatsOf(a, 1200, 0.35f).power);
}

TEST(CarStatsBarsTest, FillsRunFromAQuarterToFull) {
  EXPECT_EQ(BarFills({}), std::vector<float>{});
  EXPECT_EQ(BarFills({3, 3}), (std::vector<float>{1, 1}));
  EXPECT_EQ(BarFills({1, 3, 2}), (std::vector<float>{0.25f, 1, 0.625f}));
}

}  // namespace
}  // namespace freeride
