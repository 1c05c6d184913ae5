#include "platform/device/screen.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

struct ScreenState : WorldSystem {
  int sleepTimeout = SleepTimeout::SystemSetting;
};

}  // namespace

int Screen::sleepTimeout() {
  return World::Get().System<ScreenState>().sleepTimeout;
}

void Screen::SetSleepTimeout(int value) {
  if (value < 1 && value != SleepTimeout::NeverSleep && value != SleepTimeout::SystemSetting) {
    Log::Warning("Sleep time-out {} is neither a number of seconds nor a SleepTimeout value", value);
    return;
  }
  World::Get().System<ScreenState>().sleepTimeout = value;
}

}  // namespace freeride
