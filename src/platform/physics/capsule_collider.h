// A capsule around `center` along local X, Y or Z (`direction` 0, 1, 2); `height` includes both caps, so a
// height below twice the radius makes a sphere.
#pragma once

#include "platform/physics/collider.h"

namespace freeride {

class CapsuleCollider : public Collider {
 public:
  Authored<Vector3> center;
  Authored<float> radius = 0.5f;
  Authored<float> height = 2.f;
  Authored<int> direction = 1;

  static void Describe(TypeTable<CapsuleCollider>& t);

 protected:
  void Awake() override;
  void DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const override;
  std::span<const std::byte> ShapeSettings() const override { return FieldBytes(center, direction); }
};

}  // namespace freeride
