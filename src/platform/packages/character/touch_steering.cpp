#include "platform/packages/character/touch_steering.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/input/input.h"
#include "platform/packages/character/touch_axis_button.h"

namespace freeride {

namespace {
constexpr float kDegrees = 180 / 3.14159265f;
}  // namespace

float WheelSteer(float degrees, float fullLock) {
  if (!(fullLock > 0)) return 0;
  return Mathf::Clamp(degrees / fullLock, -1, 1);
}

float TiltSteer(Vector3 g, float fullTilt, float deadZone) {
  // Tilted back to lie flat, the screen's own plane holds too little of gravity for its roll to mean
  // anything (and a phone on a table would steer by its noise).
  constexpr float kMinInPlane = 0.35f;
  if (!(fullTilt > deadZone) || std::hypot(g.x, g.y) < kMinInPlane) return 0;
  // Turned clockwise, the screen's "up" leans right of the earth's: gravity's pull moves to -x.
  const float roll = std::atan2(-g.x, g.y) * kDegrees;
  const float beyond = std::abs(roll) - deadZone;
  if (beyond <= 0) return 0;
  return std::copysign(Mathf::Clamp01(beyond / (fullTilt - deadZone)), roll);
}

void SteeringWheel::Describe(TypeTable<SteeringWheel>& t) {
  t.Field("axis", &SteeringWheel::axis)
      .Field("fullLock", &SteeringWheel::fullLock)
      .Field("maxTurn", &SteeringWheel::maxTurn)
      .Field("knob", &SteeringWheel::knob);
}

bool SteeringWheel::Bearing(Vector2 position, float& degrees) const {
  const auto* rect = gameObject()->GetComponent<RectTransform>();
  if (!rect) return false;
  const Rect r = rect->screenRect();
  const Vector2 d = position - r.center();
  // Near the hub a finger's smallest move swings its bearing round.
  if (d.magnitude() < 0.15f * std::min(r.width, r.height)) return false;
  degrees = std::atan2(d.x, d.y) * kDegrees;
  return true;
}

void SteeringWheel::OnPointerDown(const PointerEventData& eventData) {
  if (pointer_ != kNoPointer) return;  // one thumb turns the wheel
  float bearing = 0;
  pointer_ = eventData.pointerId;
  grip_ = Bearing(eventData.position, bearing) ? bearing : NAN;
}

void SteeringWheel::OnDrag(const PointerEventData& eventData) {
  if (eventData.pointerId != pointer_) return;
  float bearing = 0;
  if (!Bearing(eventData.position, bearing)) return;
  if (!std::isnan(grip_)) {
    // The shorter way round from the last bearing, so crossing six o'clock is no jump of a turn.
    float step = std::remainder(bearing - grip_, 360.f);
    Turn(Mathf::Clamp(angle_ + step, -maxTurn, maxTurn));
  }
  grip_ = bearing;
}

void SteeringWheel::OnPointerUp(const PointerEventData& eventData) {
  if (eventData.pointerId != pointer_) return;
  pointer_ = kNoPointer;
  Turn(0);
}

void SteeringWheel::OnDisable() {
  // Hidden under the thumb (the player got out), no release would come.
  pointer_ = kNoPointer;
  Turn(0);
}

void SteeringWheel::Turn(float degrees) {
  angle_ = degrees;
  if (angle_ != 0) {
    World::Get().System<TouchAxes>().Hold(GetInstanceID(), axis, WheelSteer(angle_, fullLock));
  } else if (auto* axes = World::Get().FindSystem<TouchAxes>()) {
    axes->Release(GetInstanceID());
  }
  PlaceKnob();
}

void SteeringWheel::PlaceKnob() {
  auto* k = knob.get();
  const auto* rect = gameObject()->GetComponent<RectTransform>();
  if (!k || !rect) return;
  const Rect r = rect->screenRect();
  const Rect kr = k->screenRect();
  const float radius = (std::min(r.width, r.height) - std::max(kr.width, kr.height)) / 2;
  const float a = angle_ / kDegrees;
  const Vector2 c = r.center();
  k->SetPosition({c.x + radius * std::sin(a), c.y + radius * std::cos(a), 0});
}

void TiltSteering::Describe(TypeTable<TiltSteering>& t) {
  t.Field("axis", &TiltSteering::axis)
      .Field("fullTilt", &TiltSteering::fullTilt)
      .Field("deadZone", &TiltSteering::deadZone)
      .Field("marker", &TiltSteering::marker);
}

void TiltSteering::Update() {
  const float steer = TiltSteer(Input::acceleration(), fullTilt, deadZone);
  if (steer == steer_ && holding_ == (steer != 0)) return;
  steer_ = steer;
  holding_ = steer != 0;
  auto& axes = World::Get().System<TouchAxes>();
  if (holding_) {
    axes.Hold(GetInstanceID(), axis, steer);
  } else {
    axes.Release(GetInstanceID());
  }
  auto* m = marker.get();
  const auto* rect = gameObject()->GetComponent<RectTransform>();
  if (!m || !rect) return;
  const Rect r = rect->screenRect();
  const float travel = (r.width - m->screenRect().width) / 2;
  m->SetPosition({r.center().x + steer * travel, m->position().y, 0});
}

void TiltSteering::OnDisable() {
  steer_ = 0;
  holding_ = false;
  if (auto* axes = World::Get().FindSystem<TouchAxes>()) axes->Release(GetInstanceID());
  if (auto* m = marker.get())
    if (const auto* rect = gameObject()->GetComponent<RectTransform>())
      m->SetPosition({rect->screenRect().center().x, m->position().y, 0});
}

}  // namespace freeride
