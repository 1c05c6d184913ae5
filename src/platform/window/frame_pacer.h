// Holds the frame loop to the display: with vsync the swap waits for the screen; where vsync is missing
// or does not really wait (virtual displays, software GL), the pacer sleeps to 60 frames a second itself.
#pragma once

#include <chrono>

namespace freeride {

class FramePacer {
 public:
  explicit FramePacer(bool vsync) : vsync_(vsync) {}
  // Call once a frame after presenting it.
  void FramePresented();
  bool ownPacing() const { return !vsync_; }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::nanoseconds kFrame{16'666'667};
  bool vsync_;
  int measured_ = 0;
  int fast_ = 0;
  Clock::time_point last_{}, next_{};
};

}  // namespace freeride
