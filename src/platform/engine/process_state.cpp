/*
 * Keeps one reset callback per module name and runs them in name order, whatever order they were
 * registered in.
 */
#include "platform/engine/process_state.h"

#include <map>

#include "platform/engine/main_thread.h"

namespace freeride {
namespace {
// Built on first use, so modules can register during static initialisation.
std::map<std::string, std::function<void()>>& Resets() {
  static std::map<std::string, std::function<void()>> resets;
  return resets;
}
}  // namespace

void ProcessState::AddReset(const std::string& module, std::function<void()> reset) {
  Resets()[module] = std::move(reset);
}

void ProcessState::ResetAll() {
  MainThread::Clear();
  for (auto& [name, reset] : Resets()) reset();
}

}  // namespace freeride
