#include "platform/window/pointer_input.h"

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
  if (down && GameBehind(world)) {
    if (auto* ad = world.FindSystem<AdDisplay>(); ad && name == "Escape") ad->Back(world.time().realtime);
    return;
  }
  Input::SetKey(name, down);
}

}  // namespace freeride
