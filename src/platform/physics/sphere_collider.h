// A sphere around `center`; the largest axis of the object's scale scales the radius.
#pragma once

#include "platform/physics/collider.h"

namespace freeride {

class SphereCollider : public Collider {
 public:
  Authored<Vector3> center;
  Authored<float> radius = 0.5f;

  static void Describe(TypeTable<SphereCollider>& t);

 protected:
  void DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const override;
  std::span<const std::byte> ShapeSettings() const override { return FieldBytes(center, radius); }
};

}  // namespace freeride
