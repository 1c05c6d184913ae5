/*
 * Turns an Escape press into a click on the first button that accepts it, with the frame of the
 * last accepted press kept in a World system so that the BackKey components share it.
 */
#include "flow/back_key.h"

#include "platform/engine/game_object.h"
#include "platform/input/input.h"

namespace freeride {
namespace {
// The frame whose back press some BackKey has already acted on.
struct BackKeyFrame : WorldSystem {
  long long handled = -1;
};
}  // namespace

void BackKey::Update() {
  if (!Input::GetKeyDown("Escape")) return;
  auto& frame = World::Get().System<BackKeyFrame>();
  long long now = World::Get().time().frameCount;
  if (frame.handled == now) return;
  for (auto& blocker : ignoreWhile)
    if (auto* g = blocker.get(); g && g->activeInHierarchy()) return;
  for (auto& ref : buttons) {
    if (Button* b = ref.get(); b && b->Click()) {
      // Set only once a button took the click: a blocked or unanswered press leaves it alone, so
      // another BackKey may still act this frame.
      frame.handled = now;
      return;
    }
  }
}

void BackKey::Describe(TypeTable<BackKey>& t) {
  t.Field("buttons", &BackKey::buttons).Field("ignoreWhile", &BackKey::ignoreWhile);
}

}  // namespace freeride
