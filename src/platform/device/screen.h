// The screen's sleep time-out, for as long as the World (the process) runs.
#pragma once

namespace freeride {

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

namespace Screen {

int sleepTimeout();  // SleepTimeout::SystemSetting until set
// Seconds of inactivity before the screen dims, or one of the SleepTimeout values. Any other value
// below 1 is refused with a warning.
void SetSleepTimeout(int value);

}  // namespace Screen

}  // namespace freeride
