// A box, `size` across, around `center` (both in the object's local space).
#pragma once

#include "platform/physics/collider.h"

namespace freeride {

class BoxCollider : public Collider {
 public:
  Authored<Vector3> center;
  Authored<Vector3> size = Vector3::one();

  static void Describe(TypeTable<BoxCollider>& t);

 protected:
  void DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const override;
  std::span<const std::byte> ShapeSettings() const override { return FieldBytes(center, size); }
};

}  // namespace freeride
