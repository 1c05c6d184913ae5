// The ad placement layer's component types: the in-game timed ads, the ad-break logo, the banner holder.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterAdPlacementComponents(ComponentRegistry& registry);

}  // namespace freeride
