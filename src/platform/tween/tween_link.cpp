/*
 * Reports an object's disabling or destruction to the current World's tween system by instance id,
 * and does nothing when there is no World or no tween system.
 */
#include "platform/tween/tween_link.h"

#include "platform/engine/game_object.h"
#include "platform/tween/tween_system.h"

namespace freeride {

namespace {
void Notify(Component& link, bool destroyed) {
  auto* world = World::Current();
  auto* tweens = world ? world->FindSystem<TweenSystem>() : nullptr;
  if (tweens && link.gameObject()) tweens->ObjectGoing(link.gameObject()->GetInstanceID(), destroyed);
}
}  // namespace

void TweenLink::OnDisable() {
  Notify(*this, false);
}
void TweenLink::OnDestroy() {
  Notify(*this, true);
}

}  // namespace freeride
