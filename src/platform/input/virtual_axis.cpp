/*
 * Takes an axis out of the current World's registry.
 */
#include "platform/input/virtual_axis.h"

#include "platform/input/cross_platform_input_manager.h"

namespace freeride {

void VirtualAxis::Remove() {
  auto* world = World::Current();
  if (!world) return;
  auto* registry = world->FindSystem<VirtualAxisRegistry>();
  if (!registry) return;
  auto it = registry->axes.find(name_);
  // Another axis may hold this name by now; that one stays registered.
  if (it != registry->axes.end() && it->second.get() == this) registry->axes.erase(it);
}

}  // namespace freeride
