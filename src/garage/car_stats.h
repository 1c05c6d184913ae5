// The garage cards' bars: each car's top speed, acceleration and grip, worked out from the car's own
// tunables (engine, gearing, limiter, drag, mass, tyres), so a car retuned in the scene shows it. Each
// bar is filled by where its car lies between the weakest and the strongest car of the garage: a quarter
// for the weakest, full for the best.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/image.h"

namespace freeride {

class Vehicle;

struct CarStats {
  float topSpeed = 0;  // m/s: the limiter, the redline in top gear or where drag takes all the power
  float power = 0;     // W per kg at the engine's best: what the acceleration bar shows
  float grip = 0;      // the tyres' peak friction
};

// `mass` kg, `wheelRadius` m.
CarStats StatsOf(const Vehicle& car, float mass, float wheelRadius);
// The car's own mass and wheels (its Rigidbody and first wheel collider).
CarStats StatsOf(const Vehicle& car);

// Bar fills for one stat over the garage's cars: 0.25 for the lowest value, 1 for the highest, linear
// between; all 1 when they are equal.
std::vector<float> BarFills(const std::vector<float>& values);

class CarStatsBars : public Component {
 public:
  // Authored, one entry per car, in the garage's order.
  std::vector<Ref<Vehicle>> cars;
  std::vector<Ref<Image>> speedBars;
  std::vector<Ref<Image>> accelerationBars;
  std::vector<Ref<Image>> gripBars;

  static void Describe(TypeTable<CarStatsBars>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
