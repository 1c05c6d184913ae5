#include <emscripten.h>

#include "platform/prefs/storage_target.h"

namespace freeride {

// pre.js owns the mount and coalesces syncs that overlap.
void WriteThrough() {
  EM_ASM({
    if (Module.freerideWriteThrough) Module.freerideWriteThrough();
  });
}

}  // namespace freeride
