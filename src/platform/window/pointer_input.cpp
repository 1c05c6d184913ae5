#include "platform/window/pointer_input.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/ui/pointer_events.h"

namespace freeride {
namespace {

// In the background, or behind a full-screen ad even once the app is in front again, the game takes no
// input: what covers it does.
bool GameBehind(const World& world) {
  return world.background() || world.screenCovered();
}

// A key or pad button pressed where the game is behind: dropped, and the back key (`back` true) goes to the
// open ad. True when the game must not see it.
bool TakenFromGame(World& world, bool down, bool back) {
  if (!down || !GameBehind(world)) return false;
  if (auto* ad = world.FindSystem<AdDisplay>(); ad && back) ad->Back(world.time().realtime);
  return true;
}

}  // namespace

bool FeedPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX,
                 float windowY, int pointerId) {
  bool taken = UiPointer(world, mapping, kind, windowX, windowY, pointerId);
  if (GameBehind(world)) return taken;
  Vector2 screen{windowX, static_cast<float>(mapping.windowHeight) - windowY};
  if (pointerId == kMousePointerId) {
    Input::SetMousePosition(screen);
    if (kind == UiPointerEvent::Down) Input::PressMouse(0);
    if (kind == UiPointerEvent::Up) Input::ReleaseMouse(0);
  } else if (kind == UiPointerEvent::Down) {
    Input::BeginTouch(pointerId, screen);
  } else if (kind == UiPointerEvent::Move) {
    Input::MoveTouch(pointerId, screen);
  } else {
    Input::EndTouch(pointerId);
  }
  return taken;
}

void FeedKey(World& world, std::string_view name, bool down) {
  if (!TakenFromGame(world, down, name == "Escape")) Input::SetKey(name, down);
}

void FeedPadButton(World& world, std::string_view name, bool down) {
  if (!TakenFromGame(world, down, name == "back")) Input::SetPadButton(name, down);
}

void FeedPadAxis(World& world, std::string_view name, float value) {
  if (GameBehind(world)) {
    // A stick's press is its push away from rest: behind an ad it may only come back toward rest.
    float now = Input::GetPadAxis(name);
    value = std::clamp(value, std::min(0.f, now), std::max(0.f, now));
  }
  Input::SetPadAxis(name, value);
}

}  // namespace freeride
