#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// AudioSource. The clips and mixers are assets: LoadAudioAssets (audio_assets.h) at boot.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace freeride
