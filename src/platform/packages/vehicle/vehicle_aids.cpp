#include "platform/packages/vehicle/vehicle_aids.h"

#include <algorithm>
#include <cmath>

namespace freeride {
namespace {

constexpr float kSteeringHelpRate = 5;  // per second: the share of the slip angle a full helper takes

// A tyre's torque limit: just above its grip while it holds, just below once it has started to slip, so
// an aid holding a tyre there keeps it near its peak.
float NearPeak(float gripTorque, bool slipping) {
  return gripTorque * (slipping ? 0.8f : 1.05f);
}

}  // namespace

float AntiLockBrake(float asked, float gripTorque, float longSlip) {
  return std::min(asked, NearPeak(gripTorque, longSlip < -kPeakSlip));
}

float TractionCut(float tractionHelper, float spinning, float sliding) {
  return 1 - tractionHelper *
                 std::max(Mathf::Clamp01((spinning - 0.5f) / 1.5f), Mathf::Clamp01((sliding - 1) / 3));
}

float TractionLimit(float asked, float gripTorque, float longSlip, float tractionHelper) {
  const float limit = NearPeak(gripTorque, std::abs(longSlip) > kPeakSlip);
  if (std::abs(asked) > limit)
    return std::copysign(Mathf::Lerp(std::abs(asked), limit, tractionHelper), asked);
  return asked;
}

std::optional<Vector3> SteeringHelp(Vector3 v, Vector3 up, Vector3 forward, float steeringHelper, float dt) {
  const float forwardSpeed = Vector3::Dot(v, forward);
  if (!(steeringHelper > 0 && std::abs(forwardSpeed) > 1)) return std::nullopt;
  const Vector3 flat = v - up * Vector3::Dot(v, up);
  const Vector3 heading = forward * (forwardSpeed < 0 ? -1.f : 1.f);
  const float slipAngle =
      std::atan2(Vector3::Dot(Vector3::Cross(flat, heading), up), Vector3::Dot(flat, heading));
  if (!(std::abs(slipAngle) > kQuiet)) return std::nullopt;
  const float turn = slipAngle * Mathf::Clamp01(steeringHelper * kSteeringHelpRate * dt);
  return Quaternion::AngleAxis(turn / Quaternion::kDegToRad, up) * flat - flat;
}

std::optional<float> YawDamping(float yawRate, float angularDrag, float dt) {
  if (!(std::abs(yawRate) > kQuiet)) return std::nullopt;
  const float keep = 1 / (1 + std::max(angularDrag, 0.f) * dt);
  return yawRate * (keep - 1);
}

}  // namespace freeride
