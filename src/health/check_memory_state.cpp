/*
 * Relays memory readings from an assigned advisor into a stored copy, which changes only when
 * CheckMemory completes. The first component enabled while no instance exists claims that role;
 * later ones leave the claim alone.
 */
#include "health/check_memory_state.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"

namespace freeride {

CheckMemoryState* CheckMemoryState::Instance() {
  return InstanceOf<CheckMemoryState>();
}

void CheckMemoryState::Describe(TypeTable<CheckMemoryState>& t) {
  t.Field("memoryAdvisor", &CheckMemoryState::memoryAdvisor);
  t.Op("CheckMemory", &CheckMemoryState::CheckMemory);
}

void CheckMemoryState::OnEnable() {
  // Enabling after a disable comes through here again; the flag keeps the load survival and the
  // claim to the first time.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  DontDestroyOnLoad(gameObject());
  // A later copy stays alive but never takes over.
  if (!Instance()) ClaimInstance(this);
}

void CheckMemoryState::CheckMemory() {
  MemoryAdvisor* advisor = memoryAdvisor.get();
  if (!advisor)
    throw std::runtime_error(fmt::format("CheckMemoryState on '{}' has no memoryAdvisor",
                                         gameObject() ? gameObject()->name() : "?"));
  advisor->calculateForAndroid();
  _memorystate = advisor->memoryState;
}

}  // namespace freeride
