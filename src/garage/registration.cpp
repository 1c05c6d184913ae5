/*
 * Ties the garage's component types to their string names in the caller's registry; a further
 * garage component needs its own line here.
 */
#include "garage/registration.h"

#include "garage/car_repositioner.h"
#include "garage/car_stats.h"
#include "garage/garage_camera.h"
#include "garage/vehicle_selection.h"

namespace freeride {

void RegisterGarageComponents(ComponentRegistry& registry) {
  registry.Register<VehicleSelection>("VehicleSelection");
  registry.Register<CarRepositioner>("CarRepositioner");
  registry.Register<GarageCamera>("GarageCamera");
  registry.Register<CarStatsBars>("CarStatsBars");
}

}  // namespace freeride
