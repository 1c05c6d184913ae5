// Registers the analytics wrapper and the reset of its process-wide state.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterAnalyticsComponents(ComponentRegistry& registry);

}  // namespace freeride
