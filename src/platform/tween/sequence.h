// A timeline of callbacks and intervals, built before it starts (the frame after its creation).
// Endless loops of it drive simple flip-book animations.
#pragma once

#include <functional>

#include "platform/tween/tween.h"

namespace freeride {

class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;
  static Sequence Create();

  // Runs `fn` when the playhead reaches the sequence's current end.
  Sequence& AppendCallback(std::function<void()> fn);
  // Lengthens the sequence by `seconds`.
  Sequence& AppendInterval(float seconds);

 private:
  explicit Sequence(std::shared_ptr<TweenCore> core) : TweenOptions(std::move(core)) {}
};

}  // namespace freeride
