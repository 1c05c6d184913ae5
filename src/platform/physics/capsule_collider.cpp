/*
 * Describes a capsule for physics, scaling its height along the chosen axis and its radius by the
 * larger of the other two scales.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_state.h"

namespace freeride {

void CapsuleCollider::Describe(TypeTable<CapsuleCollider>& t) {
  DescribeCommon(t);
  t.Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::Awake() {
  if (direction < 0 || direction > 2)
    Log::Warning("CapsuleCollider on '{}': direction {} is not 0 (X), 1 (Y) or 2 (Z); using Y",
                 gameObject()->name(), direction);
}

void CapsuleCollider::DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const {
  // Awake only warns and leaves the field as it is, so the fallback to Y is made here.
  int dir = direction >= 0 && direction <= 2 ? direction.value() : 1;
  float along = dir == 0 ? scale.x : dir == 1 ? scale.y : scale.z;
  float across = dir == 0   ? std::max(scale.y, scale.z)
                 : dir == 1 ? std::max(scale.x, scale.z)
                            : std::max(scale.x, scale.y);
  float r = std::max(std::abs(radius) * across, 1e-4f);
  // The total height never drops below both caps: radius 0.5 and height 2 along Y at scale (2, 1,
  // 3) give r = 1.5 and h = 3, a sphere.
  float h = std::max(std::abs(height) * along, 2 * r);
  out.kind = physics_detail::ShapeDesc::Kind::Capsule;
  out.dims = {r, h, 0};
  out.direction = dir;
  out.center = center;
}

}  // namespace freeride
