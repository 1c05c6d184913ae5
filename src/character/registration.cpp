#include "character/registration.h"

#include "character/character_customization.h"
#include "character/player_accessories.h"
#include "character/skinned_mesh_renderer.h"
#include "platform/engine/process_state.h"

namespace freeride {

void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Register<CharacterCustomization>("CharacterCustomization");
  registry.Register<PlayerAccessories>("PlayerAccessories");
  ProcessState::AddReset("character.outfit", [] { CharacterCustomization::ResetStatics(); });
}

}  // namespace freeride
