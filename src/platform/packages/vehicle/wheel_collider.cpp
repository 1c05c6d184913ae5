/*
 * Registers the wheel's radius, grip and visible model by name in its type table.
 */
#include "platform/packages/vehicle/wheel_collider.h"

namespace freeride {

void WheelCollider::Describe(TypeTable<WheelCollider>& t) {
  t.Field("radius", &WheelCollider::radius)
      .Field("grip", &WheelCollider::grip)
      .Field("wheelModel", &WheelCollider::wheelModel);
}

}  // namespace freeride
