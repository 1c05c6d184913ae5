/*
 * Binds the authored sorting order to the field that ranks canvases.
 */
#include "platform/ui/canvas.h"

namespace freeride {

void Canvas::Describe(TypeTable<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace freeride
