// The character package's pointer-position service: where the player points on screen. On touch screens
// a joystick or touch area hands the finger position over; otherwise the mouse is the pointer.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class PointerPositionHandler : public Component {
 public:
  // The first handler that was enabled, while it lives.
  static PointerPositionHandler* Instance();  // the current World's one, or null

  bool useJoystickPointer = true;   // authored: the handed-over position wins over the mouse
  Vector2 joystickPointerPosition;  // screen pixels, set by the touch code

  void SetJoystickPointerPosition(Vector2 position) { joystickPointerPosition = position; }
  Vector2 PointerPosition() const;  // screen pixels

  static void Describe(TypeTable<PointerPositionHandler>& t);

 protected:
  void OnEnable() override;
};

}  // namespace freeride
