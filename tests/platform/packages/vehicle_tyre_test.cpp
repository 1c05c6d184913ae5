// The tyre on its own: one step of SolveTyre for the ways a tyre meets the road.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/packages/vehicle/vehicle_tyre.h"

namespace freeride {
namespace {

// A wheel of 0.3 m under a quarter of a light car, pressed on with 3 kN: 60 N*s of grip a 0.02 s step.
TyreInput Tyre(float vAlong, float spin) {
  TyreInput in;
  in.radius = 0.3f;
  in.rimMass = 10;
  in.carMass = 300;
  in.grip = 1;
  in.load = 3000;
  in.vAlong = vAlong;
  in.spin = spin;
  return in;
}
constexpr float kLimit = 60;  // N*s, grip * load * dt of Tyre()

TEST(TyreTest, EachWayOfMeetingTheRoad) {
  struct Case {
    const char* name;
    TyreInput in;
    bool atLimit;                 // the friction circle is full
    std::optional<float> along;   // N*s on the chassis
    std::optional<float> across;  // N*s
    std::optional<float> spin;    // rad/s after the step
    int longSlipSign;             // of the tyre after the step: +1 spins, -1 locks, 0 rolls
  };
  auto with = [](TyreInput in, auto change) {
    change(in);
    return in;
  };
  const Case cases[] = {
      {"rolling", Tyre(10, 10 / 0.3f), false, 0.f, 0.f, 10 / 0.3f, 0},
      {"cornering within grip", with(Tyre(10, 10 / 0.3f), [](TyreInput& t) { t.vAcross = 0.2f; }), false, 0.f,
       -0.2f * 300 * kLateralRelaxation, std::nullopt, 0},
      // A brake that can hold the wheel stops it and the chassis over the contact with it.
      {"held by the brake", with(Tyre(0.1f, 0.1f / 0.3f), [](TyreInput& t) { t.brakeImpulse = 48; }), false,
       -0.1f * 300, 0.f, 0.f, 0},
      // A weaker one slows wheel and chassis together: the tyre keeps rolling.
      {"braking within grip", with(Tyre(10, 10 / 0.3f), [](TyreInput& t) { t.brakeImpulse = 5; }), false,
       std::nullopt, 0.f, std::nullopt, 0},
      {"locked, sliding at the limit", with(Tyre(20, 1), [](TyreInput& t) { t.brakeImpulse = 48; }), true,
       -kLimit, 0.f, 0.f, -1},
      {"spinning at a launch", Tyre(1, 40), true, kLimit, 0.f, std::nullopt, +1},
      {"sliding sideways at the limit", with(Tyre(10, 10 / 0.3f), [](TyreInput& t) { t.vAcross = 8; }), true,
       std::nullopt, std::nullopt, std::nullopt, 0},
      {"spinning and sliding share the circle", with(Tyre(5, 40), [](TyreInput& t) { t.vAcross = 3; }), true,
       std::nullopt, std::nullopt, std::nullopt, +1},
      {"lifted: no load, no grip", with(Tyre(10, 50), [](TyreInput& t) { t.load = 0; }), true, 0.f, 0.f, 50.f,
       +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TyreOutput out = SolveTyre(c.in);
    const float total = std::hypot(out.along, out.across);
    if (c.atLimit) {
      EXPECT_NEAR(total, c.in.grip * c.in.load * c.in.dt, 1e-3f);
    } else {
      EXPECT_LT(total, kLimit);
    }
    // What a case leaves open (nullopt) is checked by the limit and the slip alone.
    EXPECT_NEAR(out.along, c.along.value_or(out.along), 1e-3f);
    EXPECT_NEAR(out.across, c.across.value_or(out.across), 1e-3f);
    EXPECT_NEAR(out.spin, c.spin.value_or(out.spin), 1e-3f);
    // Across, the impulse always opposes the slide.
    EXPECT_LE(out.across * c.in.vAcross, 0);
    if (c.longSlipSign == 0) {
      EXPECT_NEAR(out.longSlip, 0, 1e-3f);
    } else {
      EXPECT_GT(out.longSlip * static_cast<float>(c.longSlipSign), 0.1f);
    }
    // The slip the grip falls with: the longitudinal slip and what the tyre could not take away across.
    EXPECT_GE(out.slip, std::abs(out.longSlip) - 1e-4f);
    if (!c.atLimit) {
      EXPECT_NEAR(out.slip, std::abs(out.longSlip), 1e-3f);
    }
  }
}

TEST(TyreTest, ABrakeSlowsTheWheelButNeverTurnsItBack) {
  // On the road with the grip gone, and in the air: a strong brake stops a turning wheel at zero.
  TyreInput skid = Tyre(1, 2);
  skid.load = 0;
  skid.brakeImpulse = 80;
  EXPECT_EQ(SolveTyre(skid).spin, 0);
  // Locked under a car still sliding forwards, it stays locked: the brake holds it against the road and
  // does not wind it backwards.
  TyreInput locked = Tyre(20, 0);
  locked.brakeImpulse = 80;
  EXPECT_EQ(SolveTyre(locked).spin, 0);
  EXPECT_EQ(SpinInAir(-2, 80, 0.9f), 0);
  EXPECT_NEAR(SpinInAir(30, 9, 0.9f), 20, 1e-4f);  // a weak one slows it by its impulse over the inertia
}

TEST(TyreTest, GripFallsOnceTheTyreSlides) {
  EXPECT_EQ(SlidingGrip(1.2f, 0), 1.2f);
  EXPECT_EQ(SlidingGrip(1.2f, kSlideStart), 1.2f);
  EXPECT_NEAR(SlidingGrip(1.2f, (kSlideStart + kSlideFull) / 2), 1.2f * (1 + kSlidingGrip) / 2, 1e-6f);
  EXPECT_NEAR(SlidingGrip(1.2f, 40), 1.2f * kSlidingGrip, 1e-6f);
}

}  // namespace
}  // namespace freeride
