/*
 * Registers a sphere's center and radius as named fields and turns them, with the object's scale,
 * into a shape description.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_state.h"

namespace freeride {

void SphereCollider::Describe(TypeTable<SphereCollider>& t) {
  DescribeCommon(t);
  t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

void SphereCollider::DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const {
  out.kind = physics_detail::ShapeDesc::Kind::Sphere;
  // Radius -0.5 at scale (1, 2, 3) gives 1.5; a zero radius becomes 1e-4.
  out.dims = {std::max(std::abs(radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f), 0, 0};
  out.center = center;
}

}  // namespace freeride
