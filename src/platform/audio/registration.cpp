/*
 * Registers AudioSource as a component type under the name "AudioSource".
 */
#include "platform/audio/registration.h"

#include "platform/audio/audio_source.h"

namespace freeride {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource");
}

}  // namespace freeride
