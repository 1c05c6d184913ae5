// Registers the remote configuration store's component type and the reset of its statics.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterRemoteConfigComponents(ComponentRegistry& registry);

}  // namespace freeride
