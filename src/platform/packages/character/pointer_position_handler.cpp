/*
 * Keeps one handler per World findable and answers where the pointer is.
 */
#include "platform/packages/character/pointer_position_handler.h"

#include "platform/engine/single_instance.h"
#include "platform/input/input.h"

namespace freeride {

PointerPositionHandler* PointerPositionHandler::Instance() {
  return InstanceOf<PointerPositionHandler>();
}

void PointerPositionHandler::Describe(TypeTable<PointerPositionHandler>& t) {
  t.Field("useJoystickPointer", &PointerPositionHandler::useJoystickPointer);
}

void PointerPositionHandler::OnEnable() {
  if (!Instance()) ClaimInstance(this);
}

Vector2 PointerPositionHandler::PointerPosition() const {
  // The flag alone decides: while it is set the mouse is not consulted, even if no position was
  // ever handed over.
  if (useJoystickPointer) return joystickPointerPosition;
  Vector3 mouse = Input::mousePosition();
  return {mouse.x, mouse.y};
}

}  // namespace freeride
