#include "platform/window/frame_pacer.h"

#include <algorithm>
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
  next_ = NextFrameAt(next_, now, interval_);
  if (next_ <= now) return;
  std::this_thread::sleep_until(next_);
  last_ = Clock::now();
}

FramePacer::Clock::time_point FramePacer::NextFrameAt(Clock::time_point last, Clock::time_point now,
                                                      std::chrono::nanoseconds interval) {
  if (last == Clock::time_point{}) return now + interval;
  // A frame that took longer than the interval is followed at once: sleeping to the next whole interval
  // after it (as this once did) turned 26 ms frames into 33 to 40 ms ones. No catching up either.
  return std::max(last + interval, now);
}

void FramePacer::SetMaxFps(int fps) {
  interval_ = fps > 0 && fps < 60 ? std::chrono::nanoseconds(1'000'000'000 / fps) : kFrame;
}

}  // namespace freeride
