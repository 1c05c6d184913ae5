#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// MeshRenderer, Light.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace freeride
