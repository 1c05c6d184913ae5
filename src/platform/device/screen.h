// The phone's screen: its size in pixels and its sleep time-out, for as long as the World (the process)
// runs.
#pragma once

namespace freeride {

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

// The edges of the screen the system keeps for itself (a phone's notch, rounded corners, gesture bar), in
// window pixels from each side. The game's own controls stay inside; backdrops still cover the whole screen.
struct SafeInsets {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const SafeInsets&) const = default;
};

namespace Screen {

int sleepTimeout();  // SleepTimeout::SystemSetting until set
// Seconds of inactivity before the screen dims, or one of the SleepTimeout values. Any other value
// below 1 is refused with a warning.
void SetSleepTimeout(int value);

// Pixels across and up: the size of the window the game is drawn in, which the host that draws it sets
// before each frame it draws; 1920x1080 (the canvas's reference) where nothing draws it. Cameras map
// their screen points on it.
int width();
int height();
void SetSize(int width, int height);  // sizes below 1 count as 1

// None on a desktop window; the page's host reads them from the browser, tests and scripts set them.
SafeInsets safeInsets();
// The same insets on a drawing `width` pixels across and `height` up (a frame drawn at a lower scale).
SafeInsets safeInsetsAt(int width, int height);
void SetSafeInsets(SafeInsets insets);  // negative insets count as 0

}  // namespace Screen

}  // namespace freeride
