/*
 * Advances the tweens once a frame, then drops those that have ended. Each advance checks the link
 * and the target, then spends the elapsed time loop by loop, with Pass running callbacks before
 * Render shows the value. Ending a tween only sets a flag, so callbacks can kill tweens while the
 * list is being walked.
 */
#include "platform/tween/tween_system.h"

#include <algorithm>
#include <exception>

#include "platform/engine/log.h"

namespace freeride {
namespace {
// Shorter loops run once a frame instead of spinning.
constexpr double kMinLoop = 1e-6;

// Returns false both when `f` threw, which kills the tween, and when a callback ended the tween
// itself.
template <class F>
bool Guarded(TweenCore& core, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Tween callback failed: {}", e.what());
    core.killed = true;
  }
  return core.active();
}
}  // namespace

void TweenSystem::Add(std::shared_ptr<TweenCore> core) {
  core->createdFrame = World::Get().time().frameCount;
  tweens_.push_back(std::move(core));
}

void TweenSystem::Advance(TweenCore& core, double dt) {
  if (!core.active()) return;
  if (core.linked) {
    GameObject* obj = core.link.get();
    if (!obj || obj->destroyRequested()) {
      core.killed = true;
      return;
    }
    if (!obj->activeInHierarchy()) {
      if (core.linkBehaviour == LinkBehaviour::KillOnDisable) {
        core.killed = true;
        return;
      }
      // Leaves before the position moves, so the tween later resumes where it stood.
      if (core.linkBehaviour == LinkBehaviour::PauseOnDisable) return;
    }
  }
  if (core.TargetGone()) {
    core.killed = true;
    return;
  }
  core.started = true;
  double remaining = std::max(0.0, dt);
  while (true) {
    bool fromStart = core.atLoopStart;
    core.atLoopStart = false;
    double from = core.position;
    double to = from + remaining;
    bool loopEnds = to + kTimeEpsilon >= core.duration;
    if (loopEnds) to = core.duration;
    if (!Guarded(core, [&] { core.Pass(from, to, fromStart); })) return;
    core.Render(to, loopEnds);
    if (!loopEnds) {
      core.position = to;
      return;
    }
    // Time left over goes to the next loop: duration 1, position 0.75 and a step of 0.5 leave
    // 0.25. The floor at 0 covers a loop that the epsilon ended slightly early.
    remaining = std::max(0.0, from + remaining - core.duration);
    core.completedLoops++;
    if (core.loops >= 0 && core.completedLoops >= core.loops) {
      core.completed = true;
      core.position = core.duration;
      if (core.onComplete) {
        // Moved out so that it runs once and its captures are released afterwards; `completed` is
        // already set when it runs.
        auto done = std::move(core.onComplete);
        core.onComplete = nullptr;
        try {
          done();
        } catch (const std::exception& e) {
          Log::Error("Tween callback failed: {}", e.what());
        }
      }
      return;
    }
    core.position = 0;
    core.atLoopStart = true;
    // A loop of no length would use up no time, so an endless one would never leave this `while`.
    if (core.duration < kMinLoop) return;
  }
}

void TweenSystem::LateFrame() {
  const TimeState& time = World::Get().time();
  // Tweens added by callbacks below join the list and wait for the next frame.
  for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
    // Holds its own reference because a callback may add tweens and reallocate the list.
    std::shared_ptr<TweenCore> core = tweens_[i];
    if (core->createdFrame >= time.frameCount) continue;
    Advance(*core, core->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& c) { return !c->active(); });
}

void TweenSystem::ObjectGoing(uint64_t objectId, bool destroyed) {
  for (auto& core : tweens_)
    if (core->linked && core->link.id() == objectId &&
        (destroyed || core->linkBehaviour == LinkBehaviour::KillOnDisable))
      core->killed = true;
}

int TweenSystem::KillAll() {
  // Counted first, since no tween is active once the flags are set.
  int n = ActiveCount();
  for (auto& core : tweens_) core->killed = true;
  return n;
}

int TweenSystem::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& c) { return c->active(); }));
}

}  // namespace freeride
