// The scene components that neither physics nor drawing owns, which the scenes may name.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// Camera.
void RegisterSceneComponents(ComponentRegistry& r);

}  // namespace freeride
