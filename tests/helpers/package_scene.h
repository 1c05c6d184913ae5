// A fresh process state with the physics, vehicle and character packages' components, and `json`
// loaded as the scene "Test": the set-up of the character package's scene tests.
#pragma once

#include "platform/engine/world.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/physics/registration.h"

namespace freeride {

inline void LoadPackageScene(World& world, const char* json) {
  RegisterPhysicsComponents(*ComponentRegistry::Instance());
  RegisterVehiclePackageComponents(*ComponentRegistry::Instance());
  RegisterCharacterPackageComponents(*ComponentRegistry::Instance());
  world.LoadSceneFromJson("Test", json, "Test.json");
}

}  // namespace freeride
