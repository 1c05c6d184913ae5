// Script commands that reach the platform's input, UI, device and simulated services.
#include "app/session.h"

namespace freeride {

void Session::AddPlatformCommands() {
  // Commands of subsystems this build does not have yet are known, so scripts get a clear message.
  for (const char* name : {"tap", "slide", "drag", "mouse", "network", "remote", "fill", "ad", "memory", "sdk", "review"}) {
    commands_[name] = [name](const ScriptLine& l) {
      throw ScriptError(l.number, std::string("'") + name + "' is not available in this build");
    };
  }
}

}  // namespace freeride
