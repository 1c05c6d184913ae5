// The game's audio component types: the sound manager, the saved master volume, the
// car horn.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterGameAudioComponents(ComponentRegistry& registry);

}  // namespace freeride
