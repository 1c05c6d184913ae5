/*
 * Keeps the window size, sleep time-out and safe insets in one state object held by the World. The
 * setters refuse or clamp bad input, so the getters return the stored values unchecked. Insets are
 * held in pixels of the current window size, and a change of size leaves them as they are.
 */
#include "platform/device/screen.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

struct ScreenState : WorldSystem {
  int sleepTimeout = SleepTimeout::SystemSetting;
  int width = 1920, height = 1080;
  SafeInsets insets;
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

int Screen::width() {
  return World::Get().System<ScreenState>().width;
}

int Screen::height() {
  return World::Get().System<ScreenState>().height;
}

void Screen::SetSize(int width, int height) {
  auto& s = World::Get().System<ScreenState>();
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
}

}  // namespace freeride

namespace freeride {

SafeInsets Screen::safeInsets() {
  return World::Get().System<ScreenState>().insets;
}

// Scales each axis by drawing size over window size: with a 1920x1080 window and a left inset of
// 96, a 960x540 drawing gets 96 * 0.5 = 48. SetSize keeps both sides at least 1, so neither
// division meets a zero.
SafeInsets Screen::safeInsetsAt(int width, int height) {
  auto& s = World::Get().System<ScreenState>();
  float sx = static_cast<float>(width) / static_cast<float>(s.width);
  float sy = static_cast<float>(height) / static_cast<float>(s.height);
  return {s.insets.left * sx, s.insets.right * sx, s.insets.top * sy, s.insets.bottom * sy};
}

void Screen::SetSafeInsets(SafeInsets insets) {
  World::Get().System<ScreenState>().insets = {std::max(insets.left, 0.f), std::max(insets.right, 0.f),
                                               std::max(insets.top, 0.f), std::max(insets.bottom, 0.f)};
}

}  // namespace freeride
