#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// VehicleSelection, CarRepositioner.
void RegisterGarageComponents(ComponentRegistry& registry);

}  // namespace freeride
