// Registers the analytics wrapper.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterAnalyticsComponents(ComponentRegistry& registry);

}  // namespace freeride
