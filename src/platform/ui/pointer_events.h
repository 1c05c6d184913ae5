// Pointer events that the event system delivers to components of the UI element under a pointer. A
// component takes part by also deriving from the handler interfaces it needs.
#pragma once

#include "platform/engine/math.h"

namespace freeride {

// The mouse's primary button; touches use their finger id (0 and up).
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 delta;     // moved since the previous event of this pointer
  int pointerId = kMousePointerId;
  Vector2 pressPosition;  // where this pointer went down
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& eventData) = 0;
};

// Goes to the element that received the pointer's down event, wherever the pointer is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// A press and release on the same element.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace freeride
