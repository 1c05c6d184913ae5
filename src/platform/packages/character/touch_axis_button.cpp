/*
 * Turns presses on an on-screen control into an axis value held in the World's TouchAxes under the
 * control's instance id. The first finger down raises the image's alpha; the last one up, or
 * disabling the control, restores it and drops the hold.
 */
#include "platform/packages/character/touch_axis_button.h"

#include "platform/engine/game_object.h"
#include "platform/ui/image.h"

namespace freeride {

// The sum is not clamped: two controls holding 1 give 2, while 1 and -1 cancel to 0.
float TouchAxes::Sum(std::string_view axis) const {
  float sum = 0;
  for (auto& [id, held] : held_)
    if (held.first == axis) sum += held.second;
  return sum;
}

void TouchAxisButton::Describe(TypeTable<TouchAxisButton>& t) {
  t.Field("axis", &TouchAxisButton::axis)
      .Field("value", &TouchAxisButton::value)
      .Field("heldAlpha", &TouchAxisButton::heldAlpha);
}

void TouchAxisButton::OnPointerDown(const PointerEventData&) {
  // A second finger must not save the raised alpha as the idle one.
  if (pointers_++ == 0)
    if (auto* image = gameObject()->GetComponent<Image>()) {
      idleAlpha_ = image->color.a;
      image->color.a = heldAlpha;
    }
  World::Get().System<TouchAxes>().Hold(GetInstanceID(), axis, value);
}

void TouchAxisButton::OnPointerUp(const PointerEventData&) {
  if (pointers_ > 0 && --pointers_ == 0) Release();
}

void TouchAxisButton::OnDisable() {
  // Hidden under a finger (the driving controls go when the player gets out), no release would come.
  if (pointers_ > 0) Release();
}

void TouchAxisButton::Release() {
  pointers_ = 0;
  if (auto* image = gameObject()->GetComponent<Image>()) image->color.a = idleAlpha_;
  if (auto* axes = World::Get().FindSystem<TouchAxes>()) axes->Release(GetInstanceID());
}

}  // namespace freeride
