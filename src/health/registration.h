// Registers the device-health components and the watchdog's Java class.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterHealthComponents(ComponentRegistry& registry);

}  // namespace freeride
