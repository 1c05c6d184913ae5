#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// PlayerCharacter, PointerPositionHandler, OrbitCamera, CharacterController, CharacterMovement,
// ChaseCamera, PlayerControls, TouchAxisButton.
void RegisterCharacterPackageComponents(ComponentRegistry& registry);

}  // namespace freeride
