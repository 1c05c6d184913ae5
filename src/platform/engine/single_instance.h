// Single instances. A class with one instance per World answers `static T* Instance()`: the instance, or
// null while there is none. Callers only read it; the part is taken by one explicit call, ClaimInstance,
// from the component that takes it (in Awake or OnEnable). It is kept in the current World, so a new
// World (a restart, another session's thread) starts without one.
#pragma once

#include "platform/engine/world.h"

namespace freeride {

namespace detail {
// Keyed by T, and only the two calls below name it: nothing else can set an instance.
template <class T>
struct InstanceSlot {
  Ref<T> instance;
};
}  // namespace detail

// The current World's instance of T, or null (none claimed, or the claimant is gone).
template <class T>
T* InstanceOf() {
  return World::Get().Local<detail::InstanceSlot<T>>().instance.get();
}

// Makes `self` the current World's instance of T.
template <class T>
void ClaimInstance(T* self) {
  World::Get().Local<detail::InstanceSlot<T>>().instance = self;
}

enum class KeepAcrossLoads : bool { No, Yes };

// How a manager takes its part when it wakes: the first copy becomes the instance (and, with
// KeepAcrossLoads::Yes, outlives scene loads); a later copy destroys its object and answers false.
template <class T>
bool ClaimInstanceOrDestroy(T* self, KeepAcrossLoads keep) {
  if (T* current = InstanceOf<T>(); current && current != self) {
    Destroy(self->gameObject());
    return false;
  }
  ClaimInstance(self);
  if (keep == KeepAcrossLoads::Yes) DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace freeride
