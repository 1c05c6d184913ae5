/*
 * Works out each wheel's share of the car's weight at rest, then the force it presses the road
 * with as its spring moves. RestLoad needs the split from SplitAxles, and its result is the
 * preload SuspensionLoad starts from.
 */
#include "platform/packages/vehicle/vehicle_axles.h"

#include <algorithm>

#include "platform/engine/math.h"

namespace freeride {

AxleSplit SplitAxles(std::span<const float> ahead) {
  AxleSplit out;
  float frontZ = 0, rearZ = 0;
  for (float z : ahead) {
    if (z > 0) {
      frontZ += z;
      ++out.frontWheels;
    } else {
      rearZ += z;
      ++out.rearWheels;
    }
  }
  out.frontShare = out.frontWheels && !out.rearWheels ? 1.f : 0.f;
  if (out.frontWheels && out.rearWheels) {
    frontZ /= static_cast<float>(out.frontWheels);
    rearZ /= static_cast<float>(out.rearWheels);
    // The nearer axle carries more: fronts at 1.2 m and rears at -1.8 m give 1.8 / 3.0 = 0.6 to
    // the front.
    out.frontShare = Mathf::Clamp01(-rearZ / (frontZ - rearZ));
  }
  return out;
}

float RestLoad(const AxleSplit& axles, bool front, float weight) {
  return (front ? axles.frontShare / static_cast<float>(std::max(axles.frontWheels, 1))
                : (1 - axles.frontShare) / static_cast<float>(std::max(axles.rearWheels, 1))) *
         weight;
}

float SuspensionLoad(const SuspensionParams& suspension, float restLoad, float travel, float upSpeed) {
  float load = restLoad + suspension.spring * travel - suspension.damper * upSpeed;
  if (travel > suspension.halfTravel)
    load += kBumpStop * suspension.spring * (travel - suspension.halfTravel);
  return std::max(load, 0.f);
}

}  // namespace freeride
