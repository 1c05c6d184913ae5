#include "app/controls.h"

namespace freeride {

std::string DescribeControls(World& world) { return "[" + world.activeSceneName() + "]"; }

}  // namespace freeride
