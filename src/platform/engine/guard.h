// An exception escaping one component's hook is logged and ends only that call: the frame, the other
// components and the game go on, as a player's phone keeps running the game.
#pragma once

#include <exception>

#include "platform/engine/component.h"

namespace freeride {

void LogHookException(const Component* component, const char* hook, const char* what);

template <class F>
void Guarded(const Component* component, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogHookException(component, hook, e.what());
  } catch (...) {
    LogHookException(component, hook, "unknown exception");
  }
}

}  // namespace freeride
