// Process-wide statics of the game (static Instance fields, shared timers, static notifications) reset
// together, so tests and the host's restart begin from a fresh process.
#pragma once

#include <functional>
#include <string>

namespace freeride {

class ProcessState {
 public:
  // Registers (or replaces) the reset of one module's statics.
  static void AddReset(const std::string& module, std::function<void()> reset);
  static void ResetAll();
};

}  // namespace freeride
