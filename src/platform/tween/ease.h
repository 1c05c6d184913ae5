// Easing curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1).
#pragma once

namespace freeride {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine
};

float EaseValue(Ease ease, float t);

}  // namespace freeride
