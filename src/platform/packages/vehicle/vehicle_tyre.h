// A car's tyre on the road for one fixed step: the impulses the road gives the chassis along and across
// the tyre, shared under one limit (the friction circle), and what they and the brake do to the wheel's
// spin. Pure: plain numbers in, plain numbers out, no state; the car applies the result to its bodies.
#pragma once

namespace freeride {

// A tyre sliding faster than kSlideStart (m/s) loses grip, down to kSlidingGrip of its peak at kSlideFull.
inline constexpr float kSlideStart = 1.5f, kSlideFull = 5.f;
inline constexpr float kSlidingGrip = 0.75f;
// Each tyre takes this share of its own sideways speed per step; all four at once would overdo it.
inline constexpr float kLateralRelaxation = 0.6f;

// The tyre's friction coefficient now: `peak` (the road's times the tyre's own) while it slid by less than
// kSlideStart m/s last step, falling linearly to kSlidingGrip * peak at kSlideFull and beyond.
float SlidingGrip(float peak, float slip);

// kg*m^2 of a wheel whose mass `rimMass` (kg) sits at its rim, `radius` metres from the axle.
inline float WheelInertia(float rimMass, float radius) {
  return rimMass * radius * radius;
}

struct TyreInput {
  float spin = 0;          // rad/s the wheel turns at (forwards positive), with the engine's push of the step
  float radius = 0.3f;     // m, > 0
  float rimMass = 10;      // kg of the wheel, counted at its rim (its inertia is WheelInertia of it)
  float carMass = 300;     // kg of the chassis this tyre moves: its share among the grounded wheels
  float grip = 1;          // friction coefficient now (SlidingGrip)
  float load = 0;          // N pressing the tyre on the road, >= 0
  float vAlong = 0;        // m/s of the chassis at the contact along the tyre, relative to the ground
  float vAcross = 0;       // m/s of it across the tyre
  float brakeImpulse = 0;  // N*m*s, >= 0: the most the brakes (and the drag on the wheel) turn it by
  float dt = 0.02f;        // s, the step
};

struct TyreOutput {
  float along = 0;     // N*s the road gives the chassis along the tyre
  float across = 0;    // N*s across it
  float spin = 0;      // rad/s of the wheel after the step
  float longSlip = 0;  // m/s the tyre spins (+) or locks (-) by, after the step
  float slip = 0;      // m/s it slides by, along and across together
};

// One grounded tyre for one step. Never more impulse than grip * load * dt in all; a brake stops the wheel
// but never turns it back.
TyreOutput SolveTyre(const TyreInput& in);

// A wheel in the air: its brake slows it down to standing, never backwards. rad/s after the step.
float SpinInAir(float spin, float brakeImpulse, float inertia);

}  // namespace freeride
