#include "platform/packages/character/camera_clearance.h"

#include <algorithm>

#include "platform/physics/physics_world.h"

namespace freeride {

namespace {
constexpr float kGap = 0.05f;  // left between the camera's ball and the wall
}

Vector3 ClearCameraSpot(Vector3 pivot, Vector3 wanted, float radius, const GameObject* ignore) {
  Vector3 out = wanted - pivot;
  float length = out.magnitude();
  if (length < 1e-4f || radius <= 0) return wanted;
  RaycastHit hit;
  if (!World::Get().System<PhysicsWorld>().CapsuleCast(pivot, pivot, radius, out, hit, length,
                                                       Physics::DefaultRaycastLayers, ignore))
    return wanted;
  return pivot + out * (std::max(hit.distance - kGap, 0.f) / length);
}

}  // namespace freeride
