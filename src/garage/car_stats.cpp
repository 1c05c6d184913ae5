/*
 * Estimates each car's stats from its tunables and turns them into bar fills once, when the bars
 * component starts. One StatsOf reads mass and wheel radius from the car's components and passes
 * them to the other, which does the arithmetic. BarFills then ranks one stat over the whole
 * garage, so a fill depends on the other cars too.
 */
#include "garage/car_stats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_powertrain.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

// Turns rpm into rad/s, so torque times speed comes out in watts: 3000 rpm is about 314 rad/s.
constexpr float kRadPerRpm = 2 * std::numbers::pi_v<float> / 60;
constexpr int kSamples = 64;  // along the rev range, for the engine's best power

}  // namespace

CarStats StatsOf(const Vehicle& car, float mass, float wheelRadius) {
  const EngineParams engine = car.Engine();
  const float redline = MaxEngineRPM(engine);
  float power = 0;
  for (int i = 0; i <= kSamples; ++i) {
    // Just below the redline at the top: the fuel is cut at it.
    const float rpm = engine.idleRPM + (redline - engine.idleRPM) * static_cast<float>(i) / kSamples * 0.999f;
    power = std::max(power, EngineTorqueAt(engine, rpm) * rpm * kRadPerRpm);
  }
  CarStats s;
  s.topSpeed = std::max(car.maxSpeed, 0.f);
  // The last ratio is taken as top gear; a car with no gears counts as 1:1.
  const float top = car.gearRatios.empty() ? 1 : car.gearRatios.back();
  // Road speed at the redline: 628 rad/s with 0.35 m wheels and a total ratio of 3.2 gives about
  // 69 m/s.
  if (top * car.finalDrive > 0 && wheelRadius > 0)
    s.topSpeed = std::min(s.topSpeed, redline * kRadPerRpm * wheelRadius / (top * car.finalDrive));
  // Drag power grows with the cube of speed, hence the cube root.
  if (car.airDrag > 0) s.topSpeed = std::min(s.topSpeed, std::cbrt(power / car.airDrag));
  s.power = mass > 0 ? power / mass : 0;
  s.grip = car.tyreFriction;
  return s;
}

CarStats StatsOf(const Vehicle& car) {
  const auto* body = car.gameObject()->GetComponent<Rigidbody>();
  const auto wheels = car.AllWheelColliders();
  return StatsOf(car, body ? body->mass.value() : 0, wheels.empty() ? 0 : wheels.front()->radius);
}

std::vector<float> BarFills(const std::vector<float>& values) {
  std::vector<float> out(values.size(), 1);
  if (values.empty()) return out;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // Near-equal values would divide by almost zero below.
  if (*hi - *lo <= 1e-6f * std::max(std::abs(*hi), 1.f)) return out;
  // Values 40, 50 and 60 fill 0.25, 0.625 and 1.
  for (size_t i = 0; i < values.size(); ++i) out[i] = 0.25f + 0.75f * (values[i] - *lo) / (*hi - *lo);
  return out;
}

void CarStatsBars::Describe(TypeTable<CarStatsBars>& t) {
  t.Field("cars", &CarStatsBars::cars)
      .Field("speedBars", &CarStatsBars::speedBars)
      .Field("accelerationBars", &CarStatsBars::accelerationBars)
      .Field("gripBars", &CarStatsBars::gripBars);
}

void CarStatsBars::Start() {
  std::vector<float> speed, power, grip;
  for (const auto& ref : cars) {
    const Vehicle* car = ref.get();
    // An unset car still adds zeros, so later cars keep the index of their bars.
    const CarStats s = car ? StatsOf(*car) : CarStats{};
    speed.push_back(s.topSpeed);
    power.push_back(s.power);
    grip.push_back(s.grip);
  }
  auto fill = [](std::vector<Ref<Image>>& bars, const std::vector<float>& values) {
    const std::vector<float> fills = BarFills(values);
    for (size_t i = 0; i < bars.size() && i < fills.size(); ++i)
      if (Image* bar = bars[i].get()) bar->SetFillAmount(fills[i]);
  };
  fill(speedBars, speed);
  fill(accelerationBars, power);
  fill(gripBars, grip);
}

}  // namespace freeride
