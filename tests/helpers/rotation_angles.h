// Reading joint angles back in physics tests.
#pragma once

#include <cmath>

#include "platform/engine/math.h"

namespace freeride {

// Degrees of `q` about `axis` (the twist part of a swing-twist split), in -180..180.
inline float AngleAbout(Quaternion q, Vector3 axis) {
  constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;
  float s = q.x * axis.x + q.y * axis.y + q.z * axis.z;
  float a = 2 * std::atan2(s, q.w) * kRadToDeg;
  return a > 180 ? a - 360 : a < -180 ? a + 360 : a;
}

}  // namespace freeride
