// The vehicle package's scene manager: which vehicle is the player's, and whether the player is at its
// wheel. Per World; the vehicle itself is a handle, so a destroyed car reads as none.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace freeride {

class Vehicle;

class VehicleSceneManager : public WorldSystem {
 public:
  // The current World's manager.
  static VehicleSceneManager* Instance() { return &World::Get().System<VehicleSceneManager>(); }

  // The player's vehicle, or null (none set, destroyed, or switched off since).
  Vehicle* activePlayerVehicle() const;
  void SetActivePlayerVehicle(Vehicle* vehicle);  // null clears

  // While set, the player sits at the wheel and the active player vehicle answers the driving input. The
  // one record of the player being in a car: the character add-on's isInVehicle() reads it.
  bool playerInControl() const { return playerInControl_; }
  void SetPlayerInControl(bool on) { playerInControl_ = on; }

 private:
  Ref<Vehicle> activePlayerVehicle_;
  bool playerInControl_ = false;
};

}  // namespace freeride
