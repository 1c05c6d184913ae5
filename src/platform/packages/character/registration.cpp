#include "platform/packages/character/registration.h"

#include "platform/engine/process_state.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/pointer_position_handler.h"

namespace freeride {

void RegisterCharacterPackageComponents(ComponentRegistry& registry) {
  registry.Register<PlayerCharacter>("PlayerCharacter");
  registry.Register<PointerPositionHandler>("PointerPositionHandler");
  registry.Register<OrbitCamera>("OrbitCamera");
  ProcessState::AddReset("packages.character", [] {
    PlayerCharacter::ResetStatics();
    PointerPositionHandler::ResetStatics();
  });
}

}  // namespace freeride
