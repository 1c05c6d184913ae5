// The ad network managers and the AdMob format controllers, as scenes may name them.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterAdNetworkComponents(ComponentRegistry& registry);

}  // namespace freeride
