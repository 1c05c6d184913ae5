#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// PlayerCharacter, PointerPositionHandler, OrbitCamera.
void RegisterCharacterPackageComponents(ComponentRegistry& registry);

}  // namespace freeride
