// Keeps a camera out of the scenery: the spot on the way from what it looks at to where it wants to be
// at which a ball of the camera's size first touches something solid.
#pragma once

#include "platform/engine/math.h"

namespace freeride {

class GameObject;

// `wanted` itself when the way is clear; colliders of `ignore` (the followed car) and its children are
// passed through.
Vector3 ClearCameraSpot(Vector3 pivot, Vector3 wanted, float radius, const GameObject* ignore);

}  // namespace freeride
