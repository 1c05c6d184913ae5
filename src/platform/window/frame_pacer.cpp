#include "platform/window/frame_pacer.h"

#include <thread>

namespace freeride {

void FramePacer::FramePresented() {
  auto now = Clock::now();
  if (vsync_ && last_ != Clock::time_point{}) {
    // Over the first second, a swap that keeps returning well inside a frame is not waiting for the
    // screen: take over.
    if (now - last_ < kFrame * 3 / 4) ++fast_;
    if (++measured_ == 60 && fast_ > 45) vsync_ = false;
  }
  last_ = now;
  if (vsync_) return;
  if (next_ == Clock::time_point{} || now > next_ + kFrame) next_ = now;  // after a stall, start afresh
  next_ += kFrame;
  std::this_thread::sleep_until(next_);
  last_ = Clock::now();
}

}  // namespace freeride
