#include "platform/packages/character/camera_shake.h"

#include <algorithm>
#include <cmath>

namespace freeride {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kGone = 1e-3f;  // an amplitude this small moves nothing a player could see

// A wobble in -1..1 from two sines whose frequencies (Hz) do not divide each other, so it never repeats
// within a shake.
float Wobble(float t, float f1, float f2, float phase) {
  return 0.6f * std::sin(kTwoPi * f1 * t + phase) + 0.4f * std::sin(kTwoPi * f2 * t + 2 * phase);
}

}  // namespace

void CameraShake::Hit(const ShakeParams& p, float impulse) {
  if (!(impulse > 0)) return;
  const float level = std::min(1.f, std::sqrt(impulse / std::max(p.fullImpulse, 1.f)));
  if (level <= amplitude_) return;
  amplitude_ = level;
  time_ = 0;
}

void CameraShake::Advance(const ShakeParams& p, float dt) {
  if (amplitude_ == 0 || !(dt > 0)) return;
  amplitude_ *= std::exp(-std::max(p.decay, 0.f) * dt);
  if (amplitude_ < kGone) amplitude_ = 0;
  time_ += dt;
}

ShakeOffset CameraShake::Offset(const ShakeParams& p) const {
  ShakeOffset o;
  if (amplitude_ == 0) return o;
  const float t = time_;
  o.move = Vector3{Wobble(t, 11, 17.3f, 0.5f), Wobble(t, 13.1f, 19.7f, 1.3f), 0} * (amplitude_ * p.move);
  o.pitch = Wobble(t, 9.7f, 15.1f, 2.1f) * amplitude_ * p.turn;
  o.yaw = Wobble(t, 8.3f, 14.3f, 0.9f) * amplitude_ * p.turn;
  return o;
}

}  // namespace freeride
