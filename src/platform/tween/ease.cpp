/*
 * Maps clamped progress to eased progress with one closed formula per curve, keeping no state.
 */
#include "platform/tween/ease.h"

#include <cmath>

#include "platform/engine/math.h"

namespace freeride {

float EaseValue(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  constexpr float kPi = 3.14159265358979323846f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // Two parabolas meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(t * kPi));
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}

}  // namespace freeride
