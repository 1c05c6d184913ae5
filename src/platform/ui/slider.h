// A value between a minimum and a maximum, moved by a drag along its rectangle (left is the minimum) or
// set in code. Change listeners run only when a set changes the value.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace freeride {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  bool interactable = true;    // authored
  SliderEvent onValueChanged;  // authored: the persistent calls get the new value when they give no argument
  // authored: how it is drawn, a track across its rectangle filled up to a round handle
  Color trackColor{0.38f, 0.43f, 0.53f, 1};
  Color fillColor{0.15f, 0.62f, 0.96f, 1};
  Color handleColor = Color::white();

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // A range change or a switch to whole numbers that moves the value notifies like a set.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);

  // Always within the range (and whole when asked), whatever the scene authored.
  float value() const { return ClampValue(value_); }
  void SetValue(float v);  // clamps, and notifies when the value changed
  void SetValueWithoutNotify(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  // A set as a player's drag makes it: false with the reason ("inactive", "not interactable", "hidden by
  // a disabled canvas") when no player could move the slider now.
  bool Slide(float v, std::string* why = nullptr);

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;

  static void Describe(TypeTable<Slider>& t);

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void ApplyRangeChange(float previousValue);
  void SetFromPointer(Vector2 position);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace freeride
