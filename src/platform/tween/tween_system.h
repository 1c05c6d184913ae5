// The running tweens of a World, advanced after every LateUpdate. A tween first moves in the frame after
// the one that created it, so a tween and a timed wait started together end in the same frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/world.h"
#include "platform/tween/tween.h"

namespace freeride {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  bool active() const { return !killed && !completed; }

  double duration = 0;  // of one loop, seconds
  int loops = 1;        // -1: endless
  Ease ease = Ease::OutQuad;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete;
  bool linked = false;
  Ref<GameObject> link;
  LinkBehaviour linkBehaviour = LinkBehaviour::KillOnDisable;

  bool killed = false;
  bool completed = false;
  bool started = false;     // has moved at least once; a started sequence takes no more steps
  bool atLoopStart = true;  // what lies at position 0 has not run yet in this loop
  double position = 0;      // within the current loop
  int completedLoops = 0;
  long long createdFrame = 0;

  // The target died: kill without touching it.
  virtual bool TargetGone() const { return false; }
  // Runs what lies in the loop between `from` (exclusive; inclusive at the loop's start) and `to`.
  virtual void Pass(double /*from*/, double /*to*/, bool /*fromLoopStart*/) {}
  // Shows the value at `pos`; `atEnd` asks for the exact end value.
  virtual void Render(double /*pos*/, bool /*atEnd*/) {}
};

class TweenSystem : public WorldSystem {
 public:
  // Takes a new tween; it first moves in the next frame.
  void Add(std::shared_ptr<TweenCore> core);
  void LateFrame() override;

  // The linked object is being disabled (or, when `destroyed`, destroyed).
  void ObjectGoing(uint64_t objectId, bool destroyed);
  int KillAll();
  int ActiveCount() const;

  // Moves one tween by `dt` seconds (public for the handle's helpers and tests).
  static void Advance(TweenCore& core, double dt);

 private:
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

}  // namespace freeride
