#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// Vehicle, WheelCollider, WheelModel, ChangeableWheels. The settings asset is loaded per World with
// LoadVehicleSettings (vehicle_settings.h), after the audio assets.
void RegisterVehiclePackageComponents(ComponentRegistry& registry);

}  // namespace freeride
