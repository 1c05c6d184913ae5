#include "platform/packages/vehicle/vehicle_tyre.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assert.h"
#include "platform/engine/math.h"

namespace freeride {

float SlidingGrip(float peak, float slip) {
  return peak * Mathf::Lerp(1, kSlidingGrip, (slip - kSlideStart) / (kSlideFull - kSlideStart));
}

TyreOutput SolveTyre(const TyreInput& in) {
  FREERIDE_ASSERT(in.load >= 0);
  FREERIDE_ASSERT(std::isfinite(in.spin));
  const float r = in.radius, m = in.carMass;
  const float inertia = WheelInertia(in.rimMass, r);
  // Along the tyre, the road's impulse j acts on two bodies: +j on the chassis at the contact (mass m) and
  // -j * r on the wheel (inertia I = mw * r^2), which the brake turns by b as well. With the velocities
  // V = (v, w) (the chassis along the tyre, the wheel's spin), the tyre's slip w * r - v is
  //   Cdot = J * V,  J = [-1, r],  invM = diag(1/m, 1/I)
  //   K = J * invM * JT = 1/m + r^2/I = 1/m + 1/mw
  // and the tyre rolls with the road after the step (Cdot' = 0) for
  //   j = (w * r - v + b * r / I) / K.
  const float coupling = 1 / in.rimMass + 1 / m;
  const float spinSlip = in.spin * r - in.vAlong;

  // A brake strong enough holds the wheel still and, grip allowing, the chassis at the contact with it:
  // j = -v * m stops the chassis, b = j * r - I * w the wheel. A weaker one turns the wheel by all it has.
  const float hold = -in.vAlong * m;
  const float brakeNeeded = hold * r - inertia * in.spin;
  float brake = brakeNeeded;
  float jAlong = hold;
  if (std::abs(brakeNeeded) > in.brakeImpulse) {
    brake = std::copysign(in.brakeImpulse, brakeNeeded);
    jAlong = (spinSlip + brake * r / inertia) / coupling;
  }
  // The friction circle: along and across share grip * load * dt.
  const float limit = in.grip * in.load * in.dt;
  float jAcross = -in.vAcross * m * kLateralRelaxation;
  const float j = std::sqrt(jAlong * jAlong + jAcross * jAcross);
  const bool atLimit = j > limit;
  if (atLimit) {
    jAlong *= limit / j;
    jAcross *= limit / j;
  }

  TyreOutput out;
  out.along = jAlong;
  out.across = jAcross;
  if (atLimit) {
    // The road turns the wheel by what the tyre passes; the brake pulls with all it has against that
    // turning, down to standing and never beyond: a locked wheel under a car still sliding forwards stays
    // locked rather than being wound backwards.
    out.spin = SpinInAir(in.spin - jAlong * r / inertia, in.brakeImpulse, inertia);
  } else {
    out.spin = in.spin + (brake - jAlong * r) / inertia;
    if (in.brakeImpulse > 0 && in.spin * out.spin < 0) out.spin = 0;
  }
  out.longSlip = out.spin * r - (in.vAlong + jAlong / m);
  const float sliding = std::max(0.f, std::abs(in.vAcross) - std::abs(jAcross) / (m * kLateralRelaxation));
  out.slip = std::sqrt(out.longSlip * out.longSlip + sliding * sliding);
  return out;
}

float SpinInAir(float spin, float brakeImpulse, float inertia) {
  const float stop = brakeImpulse / inertia;
  return std::abs(spin) <= stop ? 0 : spin - std::copysign(stop, spin);
}

}  // namespace freeride
