// One wheel of a vehicle: the tyre's radius and the visible wheel model that goes with it. The model is
// a separate object (not a child of the collider's), so scaling one does not scale the other.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/transform.h"
#include "platform/engine/type_table.h"

namespace freeride {

class WheelCollider : public Component {
 public:
  float radius = 0.35f;       // authored, metres; the object's scale scales it
  float grip = 1;             // authored, the tyre's grip as a share of the car's tyre friction
  Ref<Transform> wheelModel;  // authored, optional

  static void Describe(TypeTable<WheelCollider>& t);
};

}  // namespace freeride
