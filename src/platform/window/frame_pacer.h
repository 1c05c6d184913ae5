// Holds the frame loop to the display: with vsync the swap waits for the screen; where vsync is missing
// or does not really wait (virtual displays, software GL), the pacer sleeps to 60 frames a second itself.
// A cap below that (the Low graphics preset's 30) is always kept by sleeping.
#pragma once

#include <chrono>

namespace freeride {

class FramePacer {
 public:
  explicit FramePacer(bool vsync) : vsync_(vsync) {}
  // Call once a frame after presenting it.
  void FramePresented();
  bool ownPacing() const { return !vsync_ || interval_ > kFrame; }
  // At most `fps` frames a second; 0 (or above 60) for the display's rate.
  void SetMaxFps(int fps);

  using Clock = std::chrono::steady_clock;
  // When the next frame is due, the last one having been due at `last` (never: the epoch) and presented
  // at `now`; `now` itself when it is late (no sleep).
  static Clock::time_point NextFrameAt(Clock::time_point last, Clock::time_point now,
                                       std::chrono::nanoseconds interval);

 private:
  static constexpr std::chrono::nanoseconds kFrame{16'666'667};
  bool vsync_;
  std::chrono::nanoseconds interval_ = kFrame;
  int measured_ = 0;
  int fast_ = 0;
  Clock::time_point last_{}, next_{};
};

}  // namespace freeride
