#include "audio/registration.h"

#include "audio/saved_master_volume_applier.h"
#include "audio/sound_manager.h"
#include "platform/engine/process_state.h"

namespace freeride {

void RegisterGameAudioComponents(ComponentRegistry& registry) {
  registry.Register<SoundManager>("SoundManager");
  registry.Register<SavedMasterVolumeApplier>("SavedMasterVolumeApplier");
  ProcessState::AddReset("audio.sound_manager", [] { SoundManager::Instance = nullptr; });
}

}  // namespace freeride
