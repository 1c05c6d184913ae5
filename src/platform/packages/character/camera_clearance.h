// Keeps a camera out of the scenery: the spot on the way from what it looks at to where it wants to be
// at which a ball of the camera's size first touches something solid, lifted to keep half a metre of room
// under the ball.
#pragma once

#include <cmath>

#include "platform/engine/math.h"

namespace freeride {

class GameObject;

class CameraClearance {
 public:
  // `wanted` itself when the way is clear; colliders of `ignore` (the followed car) and its children are
  // passed through. A camera and its target that stay put are not tested again.
  Vector3 Spot(Vector3 pivot, Vector3 wanted, float radius, const GameObject* ignore);

 private:
  Vector3 pivot_{NAN, NAN, NAN}, wanted_, spot_;
  float radius_ = 0;
  const GameObject* ignore_ = nullptr;
};

}  // namespace freeride
