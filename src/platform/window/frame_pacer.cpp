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
  if (!ownPacing()) return;
  if (next_ == Clock::time_point{} || now > next_ + interval_) next_ = now;  // after a stall, start afresh
  next_ += interval_;
  std::this_thread::sleep_until(next_);
  last_ = Clock::now();
}

void FramePacer::SetMaxFps(int fps) {
  interval_ = fps > 0 && fps < 60 ? std::chrono::nanoseconds(1'000'000'000 / fps) : kFrame;
}

}  // namespace freeride
