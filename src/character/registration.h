// The outfit screen, the saved outfit on the gameplay player and the character models' renderer.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterCharacterComponents(ComponentRegistry& registry);

}  // namespace freeride
