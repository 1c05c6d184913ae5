#include "platform/packages/character/camera_shake.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

// The biggest offset a shake puts the camera at over `seconds` of 60 Hz frames.
float Widest(CameraShake& s, const ShakeParams& p, float seconds) {
  float widest = 0;
  for (int frame = 0; frame < seconds * 60; ++frame) {
    s.Advance(p, 1 / 60.f);
    widest = std::max(widest, s.Offset(p).move.magnitude());
  }
  return widest;
}

TEST(CameraShakeTest, TheShakeGrowsWithTheImpulseUpToItsFullAndDiesAway) {
  const ShakeParams p;
  float last = 0, lastWidest = 0;
  for (float impulse : {150.f, 2000.f, 8000.f, 20000.f}) {  // a touch up to a car stopping dead at 50 km/h
    SCOPED_TRACE(impulse);
    CameraShake s;
    s.Hit(p, impulse);
    EXPECT_GT(s.amplitude(), last);
    last = s.amplitude();
    const float widest = Widest(s, p, 0.2f);
    EXPECT_GT(widest, lastWidest);
    EXPECT_LE(widest, last * p.move * 1.5f);  // x and y each at most the amplitude's share
    lastWidest = widest;
  }
  EXPECT_FLOAT_EQ(last, 1);

  // Harder than full shakes no more; a lesser hit during a shake does not cut it short.
  CameraShake s;
  s.Hit(p, 80000);
  EXPECT_FLOAT_EQ(s.amplitude(), 1);
  s.Advance(p, 0.1f);
  const float shaking = s.amplitude();
  s.Hit(p, 200);
  EXPECT_FLOAT_EQ(s.amplitude(), shaking);
  // Under 5% after half a second, still after two, and nothing without a hit or with time stopped.
  s.Advance(p, 0.4f);
  EXPECT_LT(s.amplitude(), 0.05f);
  s.Advance(p, 1.5f);
  EXPECT_EQ(s.amplitude(), 0);
  EXPECT_EQ(s.Offset(p).move.magnitude(), 0);
  EXPECT_EQ(s.Offset(p).pitch, 0);
  s.Hit(p, 0);
  s.Advance(p, 0);
  EXPECT_EQ(s.amplitude(), 0);
}

TEST(CameraShakeTest, TheSameHitsShakeTheSameWay) {
  const ShakeParams p;
  CameraShake a, b;
  a.Hit(p, 5000);
  b.Hit(p, 5000);
  for (int frame = 0; frame < 30; ++frame) {
    a.Advance(p, 1 / 60.f);
    b.Advance(p, 1 / 60.f);
    ASSERT_EQ(a.Offset(p).move, b.Offset(p).move);
    ASSERT_EQ(a.Offset(p).yaw, b.Offset(p).yaw);
  }
}

}  // namespace
}  // namespace freeride
