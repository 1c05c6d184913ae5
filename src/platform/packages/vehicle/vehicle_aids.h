// A car's driver aids for one fixed step: the anti-lock brakes every car has, and the behaviour preset's
// aids (BehaviorPreset): the traction helper on the engine, the steering helper on the velocity, the
// angular drag on the yaw rate. Pure: numbers and vectors in, the torque or velocity change out.
#pragma once

#include <optional>

#include "platform/engine/math.h"

namespace freeride {

// m/s a tyre slips by at its best grip: the anti-lock brakes and the traction helper hold it near this.
inline constexpr float kPeakSlip = 0.3f;
// Speeds (m/s, rad/s) too small for the aids and the air to bother with: their pushes would keep a
// standing car from falling asleep.
inline constexpr float kQuiet = 1e-3f;

// Anti-lock brakes: the brake torque (N*m) a grounded wheel gets of the `asked` one, never more than the
// tyre passes to the road (`gripTorque`, grip * load * radius): a little less once it locks (longSlip,
// m/s, below -kPeakSlip), a little more else. The handbrake bypasses them.
float AntiLockBrake(float asked, float gripTorque, float longSlip);

// The traction helper's throttle cut: the share (0..1) of the throttle left while the driven wheels spin
// (`spinning`, the most a grounded driven tyre spun by, m/s) or the car slides sideways (`sliding`, m/s):
// `tractionHelper` of it is taken once the spin reaches 2 m/s or the slide 4 m/s, less below, none under
// 0.5 and 1 m/s.
float TractionCut(float tractionHelper, float spinning, float sliding);
// The traction helper on one grounded driven wheel: the drive torque (N*m) pulled from `asked` towards the
// tyre's limit (`gripTorque` times a little less once it slips by more than kPeakSlip, a little more else),
// by the helper's share; torque within the limit passes unchanged.
float TractionLimit(float asked, float gripTorque, float longSlip, float tractionHelper);

// The steering helper: the velocity change (m/s) that turns the chassis' velocity `v` towards its heading
// `forward` (backwards when reversing) about `up`: a full helper takes a tenth of the slip angle away in a
// 0.02 s step (5 per second). None below 1 m/s, with no helper, or when the slip angle is too small to
// bother with.
std::optional<Vector3> SteeringHelp(Vector3 v, Vector3 up, Vector3 forward, float steeringHelper, float dt);

// The angular drag: the change of the yaw rate (rad/s) that damps `yawRate` by `angularDrag` per second.
// None when the car hardly turns.
std::optional<float> YawDamping(float yawRate, float angularDrag, float dt);

}  // namespace freeride
