/*
 * Keeps a number inside a range and tells listeners when the number that readers see changes. Sets
 * from code, drags and normalized values end in Set; changes to the range or to whole numbers end
 * in ApplyRangeChange. Both compare clamped readings from value(), since value_ itself may hold an
 * authored number outside the range.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace freeride {

float Slider::ClampValue(float v) const {
  // The bounds may be given in reverse, and std::clamp needs them in order.
  float lo = std::min(minValue_, maxValue_);
  float hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) {
    v = std::nearbyint(v);  // halves go to the even neighbour
    // Rounding can step past a fractional bound: in 0 to 2.7, 2.7 rounds to 3 and is brought back
    // to 2.
    if (v > hi) v = std::floor(hi);
    if (v < lo) v = std::ceil(lo);
  }
  return v;
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) {
    Log::Warning("Slider '{}': ignoring a value that is not a number",
                 gameObject() ? gameObject()->name() : "");
    return;
  }
  float next = ClampValue(v);
  float current = value();
  // Stored before the listeners run, so one that reads value() gets the new number.
  value_ = next;
  if (next == current) return;
  if (notify) onValueChanged.Invoke(next);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::ApplyRangeChange(float previousValue) {
  float now = value();
  // Storing the clamped number makes the change last: 8 with the maximum cut from 10 to 5 becomes
  // 5, and stays 5 when the maximum returns to 10.
  value_ = now;
  if (now != previousValue) onValueChanged.Invoke(now);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v) || v == minValue_) return;
  // Must be read before the bound changes, or the comparison would see no difference.
  float before = value();
  minValue_ = v;
  ApplyRangeChange(before);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v) || v == maxValue_) return;
  float before = value();
  maxValue_ = v;
  ApplyRangeChange(before);
}

void Slider::SetWholeNumbers(bool on) {
  if (on == wholeNumbers_) return;
  float before = value();
  wholeNumbers_ = on;
  ApplyRangeChange(before);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  return (value() - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  // Works for a reversed range too: from 10 to 0, a t of 0.25 gives 7.5.
  SetValue(minValue_ + Mathf::Clamp01(t) * (maxValue_ - minValue_));
}

bool Slider::Slide(float v, std::string* why) {
  const char* reason = nullptr;
  if (!isActiveAndEnabled()) {
    reason = "inactive";
  } else if (!interactable) {
    reason = "not interactable";
  } else if (!CanvasesEnabled(*gameObject())) {
    reason = "hidden by a disabled canvas";
  }
  if (reason) {
    if (why) *why = reason;
    return false;
  }
  SetValue(v);
  return true;
}

void Slider::SetFromPointer(Vector2 position) {
  if (!interactable) return;
  auto* rect = gameObject()->GetComponent<RectTransform>();
  if (!rect) return;
  Rect r = rect->screenRect();
  if (r.width <= 0) return;
  // With the rectangle at x 100 and 200 wide, a pointer at 150 gives 0.25; one dragged past an
  // edge is clamped to that end.
  SetNormalizedValue((position.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
  SetFromPointer(eventData.position);
}
void Slider::OnDrag(const PointerEventData& eventData) {
  SetFromPointer(eventData.position);
}

void Slider::Describe(TypeTable<Slider>& t) {
  t.Field("interactable", &Slider::interactable)
      .Field("minValue", &Slider::minValue_)
      .Field("maxValue", &Slider::maxValue_)
      .Field("wholeNumbers", &Slider::wholeNumbers_)
      .Field("value", &Slider::value_)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Field("trackColor", &Slider::trackColor)
      .Field("fillColor", &Slider::fillColor)
      .Field("handleColor", &Slider::handleColor)
      .Op("SetValue", &Slider::SetValue);
}

}  // namespace freeride
