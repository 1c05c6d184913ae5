// A visible wheel, as fitted to a car or kept as a template of an interchangeable wheel set. Its radius
// is what change-wheels gives the wheel colliders when asked to apply it; its grip goes with the tyre
// whenever the set is fitted.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class WheelModel : public Component {
 public:
  float radius = 0.35f;  // authored, metres
  float grip = 1;        // authored, the tyre's grip as a share of the car's tyre friction

  static void Describe(TypeTable<WheelModel>& t);
};

}  // namespace freeride
