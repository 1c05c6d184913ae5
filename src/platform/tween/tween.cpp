/*
 * Forwards handle calls to a core shared with the tween system, so copies of a handle steer the
 * same tween. An empty handle does nothing. Killing only raises a flag; the system drops the core
 * at the end of a later pass.
 */
#include "platform/tween/tween.h"

#include "platform/tween/tween_link.h"
#include "platform/tween/tween_system.h"

namespace freeride {

void Tween::Kill() {
  if (core_) core_->killed = true;
}

bool Tween::IsActive() const {
  return core_ && core_->active();
}
bool Tween::IsComplete() const {
  return core_ && core_->completed;
}
int Tween::CompletedLoops() const {
  return core_ ? core_->completedLoops : 0;
}

void Tween::SetEaseImpl(Ease ease) {
  if (core_) core_->ease = ease;
}

void Tween::SetLoopsImpl(int loops) {
  // Any negative count means endless and is stored as -1; 0 is raised to 1.
  if (core_) core_->loops = loops < 0 ? -1 : std::max(1, loops);
}

void Tween::OnCompleteImpl(std::function<void()> fn) {
  if (core_ && core_->active()) core_->onComplete = std::move(fn);
}

void Tween::SetLinkImpl(GameObject& object, LinkBehaviour behaviour) {
  if (!core_ || !core_->active()) return;
  core_->linked = true;
  core_->link = &object;
  core_->linkBehaviour = behaviour;
  // One component serves all tweens linked to the object, since it reports by object id.
  if (!object.GetComponent<TweenLink>()) object.AddComponent<TweenLink>();
}

void Tween::SetUpdateImpl(bool ignoreTimeScale) {
  if (core_) core_->ignoreTimeScale = ignoreTimeScale;
}

namespace Tweens {

int KillAll() {
  auto* world = World::Current();
  // Looks the system up without creating a World or failing when there is none; the count is then
  // 0.
  auto* tweens = world ? world->FindSystem<TweenSystem>() : nullptr;
  return tweens ? tweens->KillAll() : 0;
}

int TotalActiveTweens() {
  auto* world = World::Current();
  auto* tweens = world ? world->FindSystem<TweenSystem>() : nullptr;
  return tweens ? tweens->ActiveCount() : 0;
}

}  // namespace Tweens

}  // namespace freeride
