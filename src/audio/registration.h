// The game's audio component types: the sound manager and the saved master volume.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterGameAudioComponents(ComponentRegistry& registry);

}  // namespace freeride
