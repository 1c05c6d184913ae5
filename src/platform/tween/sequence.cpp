/*
 * Keeps a timeline as callbacks stamped with the time at which they fall due. Appending an
 * interval only lengthens the duration, and appending a callback stamps it with the duration so
 * far. Once running, the tween system calls Pass, which fires the due steps in order.
 */
#include "platform/tween/sequence.h"

#include <cmath>
#include <vector>

#include "platform/engine/log.h"
#include "platform/tween/tween_system.h"

namespace freeride {
namespace {

class SequenceCore : public TweenCore {
 public:
  struct Step {
    double at;
    std::function<void()> fn;
  };
  std::vector<Step> steps;  // in time order: steps are only appended
  size_t next = 0;

  void Pass(double, double to, bool fromLoopStart) override {
    // Rewinding here lets each loop fire its steps again.
    if (fromLoopStart) next = 0;
    while (next < steps.size() && steps[next].at <= to + 1e-7) {
      auto fn = steps[next++].fn;  // a copy: the callback may kill the sequence and release it
      if (fn) fn();
      // A callback may have killed the sequence, and then the remaining due steps must not run.
      if (!active()) return;
    }
  }
};

}  // namespace

Sequence Sequence::Create() {
  auto core = std::make_shared<SequenceCore>();
  core->ease = Ease::Linear;
  World::Get().System<TweenSystem>().Add(core);
  return Sequence(core);
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  auto* core = static_cast<SequenceCore*>(core_.get());
  if (!core || !core->active()) return *this;
  if (core->started) {
    Log::Warning("A sequence that has started takes no more steps");
    return *this;
  }
  // Callback, 0.5 s interval, callback gives steps at 0 and 0.5.
  core->steps.push_back({core->duration, std::move(fn)});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto* core = static_cast<SequenceCore*>(core_.get());
  if (!core || !core->active()) return *this;
  if (core->started) {
    Log::Warning("A sequence that has started takes no more steps");
    return *this;
  }
  // Refusing negative lengths keeps the duration from shrinking, which the time order of the steps
  // relies on.
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Warning("Sequence interval {} ignored: expected 0 or more seconds", seconds);
    return *this;
  }
  core->duration += seconds;
  return *this;
}

}  // namespace freeride
