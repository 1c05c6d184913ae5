// The pacer's schedule: a frame on time waits for its slot, a late one is followed at once.
#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacerTest, ALateFrameIsFollowedAtOnceAndAnEarlyOneWaitsForItsSlot) {
  // Kept away from the clock's epoch, because a default time point as the last frame means there
  // was none yet.
  const Clock::time_point t0 = Clock::time_point{} + 100s;
  const std::chrono::nanoseconds frame = 16'666'667ns;
  struct Case {
    Clock::time_point last, now, want;
    const char* what;
  };
  // The slot is one frame, about 16.7 ms, after the last: at 5 ms it still lies ahead and is
  // returned, at 26 ms it has passed and now is returned.
  for (const Case& c : {Case{Clock::time_point{}, t0, t0 + frame, "the first frame"},
                        Case{t0, t0 + 5ms, t0 + frame, "early: sleeps to its slot"},
                        Case{t0, t0 + 26ms, t0 + 26ms, "late: no sleep, no sleeping to the next slot"},
                        Case{t0, t0 + 300ms, t0 + 300ms, "after a stall: no burst of frames to catch up"}})
    EXPECT_EQ(FramePacer::NextFrameAt(c.last, c.now, frame), c.want) << c.what;
}

TEST(FramePacerTest, ACapBelowTheDisplaysRateIsKeptEvenWithVsync) {
  FramePacer pacer(true);
  EXPECT_FALSE(pacer.ownPacing());
  // With vsync the pacer does no pacing of its own until a cap is set, and a cap of 0 lifts it.
  pacer.SetMaxFps(30);
  EXPECT_TRUE(pacer.ownPacing());
  pacer.SetMaxFps(0);
  EXPECT_FALSE(pacer.ownPacing());
}

}  // namespace
}  // namespace freeride
