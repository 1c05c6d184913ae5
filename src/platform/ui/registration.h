// The UI component types scenes may name.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace freeride
