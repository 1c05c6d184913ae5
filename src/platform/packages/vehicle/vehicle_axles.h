// How a car's weight rests on its wheels: the split between the axles at rest (by the lever rule) and
// each wheel's load from its spring, damper and bump stop. Pure: numbers in, numbers out.
#pragma once

#include <span>

namespace freeride {

struct AxleSplit {
  float frontShare = 0;  // 0..1 of the weight the wheels ahead of the centre of mass carry at rest
  int frontWheels = 0;   // wheels ahead of the centre of mass (they steer)
  int rearWheels = 0;    // the others
};

// The split for wheels `ahead[i]` metres ahead of the centre of mass (negative behind). Wheels all ahead
// carry the whole weight; all behind, likewise.
AxleSplit SplitAxles(std::span<const float> ahead);

// N one wheel of the front (or rear) axle carries at rest, of the car's `weight` (N).
float RestLoad(const AxleSplit& axles, bool front, float weight);

struct SuspensionParams {
  float halfTravel = 0.1f;  // m: the wheel moves this far above and below its rest place
  float spring = 35000;     // N/m
  float damper = 2400;      // N*s/m
};

// Past the end of its travel a spring is this many times as stiff.
inline constexpr float kBumpStop = 10;

// N the wheel presses the road with (>= 0): the spring preloaded with `restLoad` (N) at the wheel's rest
// place, `travel` metres above it, the damper against the chassis moving up at `upSpeed` (m/s) there, and
// the bump stop beyond the travel.
float SuspensionLoad(const SuspensionParams& suspension, float restLoad, float travel, float upSpeed);

}  // namespace freeride
