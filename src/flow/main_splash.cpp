/*
 * Sets quality and sleep once in Start, then hands over to a coroutine that waits out the splash
 * and loads the menu.
 */
#include "flow/main_splash.h"

#include "platform/device/quality_settings.h"
#include "platform/device/screen.h"
#include "platform/device/system_info.h"
#include "platform/tween/fill_amount.h"

namespace freeride {

void MainSplash::Describe(TypeTable<MainSplash>& t) {
  t.Field("waittime", &MainSplash::waittime).Field("fillBar", &MainSplash::fillBar);
}

void MainSplash::Start() {
  QualitySettings::SetQualityLevel(SystemInfo::systemMemorySize() > 4499 ? 1 : 0);
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  StartRoutine(LoadMenu());
}

Routine MainSplash::LoadMenu() {
  if (auto* bar = fillBar.get()) DOFillAmount(*bar, 1, waittime);
  // The bar's tween runs alongside and takes the same waittime, so both end together; without a
  // bar the wait still holds.
  co_await Wait::Seconds(waittime);
  Scenes::Load("Menu");
}

}  // namespace freeride
