#include "platform/packages/character/camera_clearance.h"

#include <algorithm>

#include "platform/physics/physics_world.h"

namespace freeride {

namespace {
constexpr float kGap = 0.05f;   // left between the camera's ball and the wall
constexpr float kFloor = 0.5f;  // the least room under the camera's ball
}  // namespace

Vector3 CameraClearance::Spot(Vector3 pivot, Vector3 wanted, float radius, const GameObject* ignore) {
  if (pivot == pivot_ && wanted == wanted_ && radius == radius_ && ignore == ignore_) return spot_;
  pivot_ = pivot;
  wanted_ = wanted;
  radius_ = radius;
  ignore_ = ignore;
  spot_ = wanted;
  Vector3 out = wanted - pivot;
  float length = out.magnitude();
  if (radius <= 0) return spot_;
  auto& physics = World::Get().System<PhysicsWorld>();
  RaycastHit hit;
  if (length >= 1e-4f &&
      physics.CapsuleCast(pivot, pivot, radius, out, hit, length, Physics::DefaultRaycastLayers, ignore))
    spot_ = pivot + out * (std::max(hit.distance - kGap, 0.f) / length);
  // Pulled in against the ground (a camera low behind the car, one orbiting below its target), it would
  // skim the grass with its near plane: lift it clear.
  if (physics.CapsuleCast(spot_, spot_, radius, Vector3::down(), hit, kFloor, Physics::DefaultRaycastLayers,
                          ignore))
    spot_.y += kFloor - hit.distance;
  return spot_;
}

}  // namespace freeride
