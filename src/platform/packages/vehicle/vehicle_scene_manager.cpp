/*
 * Keeps the player's vehicle in a Ref and resolves it to a plain pointer on every call.
 */
#include "platform/packages/vehicle/vehicle_scene_manager.h"

#include "platform/packages/vehicle/vehicle.h"

namespace freeride {

Vehicle* VehicleSceneManager::activePlayerVehicle() const {
  return activePlayerVehicle_.get();
}

void VehicleSceneManager::SetActivePlayerVehicle(Vehicle* vehicle) {
  activePlayerVehicle_ = vehicle;
}

}  // namespace freeride
