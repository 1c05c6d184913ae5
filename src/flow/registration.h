// The game-flow component types: splash, menu, pause panel, door trigger, rate-us prompt, the driving
// dashboard, the car lamps.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterFlowComponents(ComponentRegistry& registry);

}  // namespace freeride
