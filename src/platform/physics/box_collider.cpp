/*
 * Turns an authored box into the half extents and centre that physics builds from.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_state.h"

namespace freeride {

void BoxCollider::Describe(TypeTable<BoxCollider>& t) {
  DescribeCommon(t);
  t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void BoxCollider::DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const {
  // A size of -2 at scale 3 gives 3; a flat side still gets 1e-4.
  auto half = [](float size, float s) { return std::max(std::abs(size * s) * 0.5f, 1e-4f); };
  out.kind = physics_detail::ShapeDesc::Kind::Box;
  out.dims = {half(size->x, scale.x), half(size->y, scale.y), half(size->z, scale.z)};
  out.center = center;
}

}  // namespace freeride
