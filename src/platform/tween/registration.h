// The tween module's component types (the link that ties tweens to an object's life).
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

void RegisterTweenComponents(ComponentRegistry& registry);

}  // namespace freeride
