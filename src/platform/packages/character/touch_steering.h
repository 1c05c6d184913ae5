// The two other ways to steer on a touch screen besides the arrow buttons: a steering wheel dragged
// round under a thumb, and tilting the phone like a wheel. Both hold the steering axis through the
// touch controls' sum (TouchAxes), as the arrow buttons do, so the player's controls read them alike.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace freeride {

// Steering -1..1 for a wheel turned `degrees` (clockwise positive) with full lock at `fullLock`.
float WheelSteer(float degrees, float fullLock);
// Steering -1..1 for the accelerometer reading `g` (screen axes, see Input::acceleration): the screen's
// roll from upright, clockwise positive, with full lock at `fullTilt` degrees and nothing within
// `deadZone` of level. A phone lying flat (or no reading) steers nothing: its roll means nothing.
float TiltSteer(Vector3 g, float fullTilt, float deadZone);

// A wheel on the screen: a finger grabs it anywhere and turns it round its centre; let go, it springs
// back to straight ahead. `knob` (a child) marks the top of the wheel on its rim as it turns.
class SteeringWheel : public Component,
                      public IPointerDownHandler,
                      public IDragHandler,
                      public IPointerUpHandler {
 public:
  // Authored.
  std::string axis = "Horizontal";
  float fullLock = 90;  // degrees of wheel for full steering
  float maxTurn = 120;  // degrees the wheel turns at most either way
  Ref<RectTransform> knob;

  float angle() const { return angle_; }  // degrees, clockwise positive

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;

  static void Describe(TypeTable<SteeringWheel>& t);

 protected:
  void Start() override { PlaceKnob(); }
  void OnDisable() override;

 private:
  // The finger's bearing from the wheel's centre, degrees clockwise from twelve o'clock; false when it
  // is too near the centre to say.
  bool Bearing(Vector2 position, float& degrees) const;
  void Turn(float degrees);
  void PlaceKnob();

  int pointer_ = kNoPointer;  // the finger turning the wheel
  float grip_ = 0;            // that finger's last bearing
  float angle_ = 0;
  static constexpr int kNoPointer = -1000;
};

// Steering by tilting the device while it is shown (the driving controls in tilt mode).
class TiltSteering : public Component {
 public:
  // Authored.
  std::string axis = "Horizontal";
  float fullTilt = 25;        // degrees of roll for full steering
  float deadZone = 2;         // degrees of roll around level that steer nothing
  Ref<RectTransform> marker;  // a child moved across the control's width with the steering

  static void Describe(TypeTable<TiltSteering>& t);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  float steer_ = 0;
  bool holding_ = false;
};

}  // namespace freeride
