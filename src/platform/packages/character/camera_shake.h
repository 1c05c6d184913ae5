// A camera's shake after its car hits something: the hit sets an amplitude from its impulse (the square
// root, as the knock's loudness, so a bump still shows under a crash), which dies away exponentially. The
// wobble is a few fixed sines of the time since the hit, no random numbers, so the same hits shake the
// same way in every run.
#pragma once

#include "platform/engine/math.h"

namespace freeride {

struct ShakeParams {
  float fullImpulse = 20000;  // N*s shaking at full amplitude (about a car stopping dead from 50 km/h)
  float move = 0.12f;         // m at full amplitude, across and up the view (under a camera's wall margin)
  float turn = 1.5f;          // degrees at full amplitude, of pitch and yaw
  float decay = 6;            // per second: a full shake is under 5% after half a second
};

// How far a shaken camera is put off its place now, in the camera's own frame.
struct ShakeOffset {
  Vector3 move;     // m: x right, y up
  float pitch = 0;  // degrees
  float yaw = 0;
};

class CameraShake {
 public:
  // A hit of `impulse` N*s: the shake becomes at least what it gives.
  void Hit(const ShakeParams& p, float impulse);
  // `dt` seconds on: the shake dies away.
  void Advance(const ShakeParams& p, float dt);
  float amplitude() const { return amplitude_; }  // 0..1
  ShakeOffset Offset(const ShakeParams& p) const;

 private:
  float amplitude_ = 0;
  float time_ = 0;  // s since the hit
};

}  // namespace freeride
