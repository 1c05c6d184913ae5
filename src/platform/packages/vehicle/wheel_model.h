// A visible wheel, as fitted to a car or kept as a template of an interchangeable wheel set. Its radius
// is what change-wheels gives the wheel colliders when asked to apply it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class WheelModel : public Component {
 public:
  float radius = 0.35f;  // authored, metres

  static void Describe(TypeTable<WheelModel>& t);
};

}  // namespace freeride
