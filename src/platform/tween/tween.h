// Value animations over scaled time, advanced once a frame. A handle names a running tween; an empty or
// finished handle ignores every call. Callbacks that may outlive what they touch should hold Refs.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/game_object.h"
#include "platform/tween/ease.h"

namespace freeride {

class TweenCore;

enum class LinkBehaviour {
  KillOnDisable,   // killed when the object is deactivated or destroyed
  KillOnDestroy,   // killed when the object is destroyed; runs on while it is inactive
  PauseOnDisable,  // stands still while the object is inactive; killed when it is destroyed
};

class Tween {
 public:
  Tween() = default;

  // Stops the tween where it is; its OnComplete does not run.
  void Kill();
  // Neither killed nor completed.
  bool IsActive() const;
  bool IsComplete() const;
  int CompletedLoops() const;

 protected:
  explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}
  void SetEaseImpl(Ease ease);
  void SetLoopsImpl(int loops);
  void OnCompleteImpl(std::function<void()> fn);
  void SetLinkImpl(GameObject& object, LinkBehaviour behaviour);
  void SetUpdateImpl(bool ignoreTimeScale);

  std::shared_ptr<TweenCore> core_;
};

// The settings every tween takes, chainable.
template <class D>
class TweenOptions : public Tween {
 public:
  D& SetEase(Ease ease) {
    SetEaseImpl(ease);
    return self();
  }
  // The number of plays; -1 repeats for ever. Each loop restarts from the beginning.
  D& SetLoops(int loops) {
    SetLoopsImpl(loops);
    return self();
  }
  // Runs once, after the last loop ended (never for a killed or endless tween).
  D& OnComplete(std::function<void()> fn) {
    OnCompleteImpl(std::move(fn));
    return self();
  }
  // Ties the tween's life to `object`.
  D& SetLink(GameObject& object, LinkBehaviour behaviour = LinkBehaviour::KillOnDisable) {
    SetLinkImpl(object, behaviour);
    return self();
  }
  // Runs on unscaled time when true (a paused game does not stop it).
  D& SetUpdate(bool ignoreTimeScale) {
    SetUpdateImpl(ignoreTimeScale);
    return self();
  }

 protected:
  using Tween::Tween;

 private:
  D& self() { return static_cast<D&>(*this); }
};

// A tween of one value from its value at creation to a target (out-quad unless SetEase says otherwise).
class Tweener : public TweenOptions<Tweener> {
 public:
  Tweener() = default;
  explicit Tweener(std::shared_ptr<TweenCore> core) : TweenOptions(std::move(core)) {}
};

namespace Tweens {
int KillAll();            // returns how many were running
int TotalActiveTweens();  // running tweens and sequences of the current World
}  // namespace Tweens

}  // namespace freeride
