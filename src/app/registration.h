// Registers every component type the scenes may name: each module has one function for its own.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterAllComponents(ComponentRegistry& registry);

}  // namespace freeride
