/*
 * Registers the game's audio components, each under its class name as a string, with the registry
 * the caller passes in.
 */
#include "audio/registration.h"

#include "audio/car_horn.h"
#include "audio/saved_master_volume_applier.h"
#include "audio/sound_manager.h"

namespace freeride {

void RegisterGameAudioComponents(ComponentRegistry& registry) {
  registry.Register<SoundManager>("SoundManager");
  registry.Register<SavedMasterVolumeApplier>("SavedMasterVolumeApplier");
  registry.Register<CarHorn>("CarHorn");
}

}  // namespace freeride
