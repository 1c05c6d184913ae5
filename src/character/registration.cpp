/*
 * Enters the character components in the registry, each under a string equal to its class name;
 * whatever looks a component up by that string depends on it staying unchanged.
 */
#include "character/registration.h"

#include "character/character_customization.h"
#include "character/outfit_style_counter.h"
#include "character/player_accessories.h"
#include "character/skinned_mesh_renderer.h"

namespace freeride {

void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Register<CharacterCustomization>("CharacterCustomization");
  registry.Register<PlayerAccessories>("PlayerAccessories");
  registry.Register<OutfitStyleCounter>("OutfitStyleCounter");
}

}  // namespace freeride
