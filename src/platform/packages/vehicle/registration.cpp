/*
 * Enters the vehicle package's component types in the given registry, each under its class name.
 */
#include "platform/packages/vehicle/registration.h"

#include "platform/packages/vehicle/changeable_wheels.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_sounds.h"
#include "platform/packages/vehicle/wheel_collider.h"
#include "platform/packages/vehicle/wheel_model.h"

namespace freeride {

void RegisterVehiclePackageComponents(ComponentRegistry& registry) {
  registry.Register<Vehicle>("Vehicle");
  registry.Register<WheelCollider>("WheelCollider");
  registry.Register<WheelModel>("WheelModel");
  registry.Register<ChangeableWheels>("ChangeableWheels");
  // Vehicle::Start also adds this one in code to a car that has none.
  registry.Register<VehicleSounds>("VehicleSounds");
}

}  // namespace freeride
