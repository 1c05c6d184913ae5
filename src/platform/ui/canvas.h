// The root of a piece of screen UI. While a canvas is disabled nothing under it is shown or hit by
// pointers; canvases with a higher sorting order lie on top of others.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class Canvas : public Component {
 public:
  int sortingOrder = 0;  // authored

  static void Describe(TypeTable<Canvas>& t);
};

}  // namespace freeride
