#include "platform/packages/character/camera_clearance.h"

#include <algorithm>

#include "platform/physics/physics_world.h"

namespace freeride {

namespace {
constexpr float kGap = 0.05f;  // left between the camera's ball and the wall
}

Vector3 CameraClearance::Spot(Vector3 pivot, Vector3 wanted, float radius, const GameObject* ignore) {
  if (pivot == pivot_ && wanted == wanted_ && radius == radius_ && ignore == ignore_) return spot_;
  pivot_ = pivot;
  wanted_ = wanted;
  radius_ = radius;
  ignore_ = ignore;
  spot_ = wanted;
  Vector3 out = wanted - pivot;
  float length = out.magnitude();
  RaycastHit hit;
  if (length >= 1e-4f && radius > 0 &&
      World::Get().System<PhysicsWorld>().CapsuleCast(pivot, pivot, radius, out, hit, length,
                                                      Physics::DefaultRaycastLayers, ignore))
    spot_ = pivot + out * (std::max(hit.distance - kGap, 0.f) / length);
  return spot_;
}

}  // namespace freeride
