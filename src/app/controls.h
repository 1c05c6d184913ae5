// What a console player sees: the current scene and its visible, interactable controls by name.
#pragma once

#include <string>

#include "platform/engine/world.h"

namespace freeride {

std::string DescribeControls(World& world);

}  // namespace freeride
