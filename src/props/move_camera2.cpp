#include "props/move_camera2.h"

#include "platform/engine/game_object.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/character/pointer_position_handler.h"

namespace freeride {

void MoveCamera2::Describe(TypeTable<MoveCamera2>& t) {
  t.Field("cameraAxisX", &MoveCamera2::cameraAxisX)
      .Field("cameraAxisY", &MoveCamera2::cameraAxisY)
      .Field("_sensitivityX", &MoveCamera2::_sensitivityX)
      .Field("_sensitivityY", &MoveCamera2::_sensitivityY)
      .Field("touchPointer", &MoveCamera2::touchPointer)
      .Field("touchPosToMousePos", &MoveCamera2::touchPosToMousePos);
}

void MoveCamera2::Start() {
  CreateVirtualAxes();
  if (auto* marker = touchPointer.get()) marker->gameObject()->SetActive(false);
  Sensitivity_Y = 1;
  Sensitivity_X = 1;
}

void MoveCamera2::CreateVirtualAxes() {
  // Another touch pad with the same name already made the axis: share it, so both write one value.
  m_CameraX_VirtualAxis = CrossPlatformInputManager::SharedAxis(cameraAxisX);
  m_CameraY_VirtualAxis = CrossPlatformInputManager::SharedAxis(cameraAxisY);
}

void MoveCamera2::OnPointerDown(const PointerEventData& eventData) {
  if (auto* marker = touchPointer.get()) {
    marker->SetPosition({eventData.position.x, eventData.position.y, 0});
    marker->gameObject()->SetActive(true);
  }
  isPressed = true;
  currentPointerID = eventData.pointerId;
  previoustouchPosition = eventData.position;
}

void MoveCamera2::OnDrag(const PointerEventData& eventData) {
  if (touchPosToMousePos)
    if (auto* handler = PointerPositionHandler::Instance())
      handler->SetJoystickPointerPosition(eventData.position);
  touchDirection = eventData.position - previoustouchPosition;
  if (auto* marker = touchPointer.get()) marker->SetPosition({eventData.position.x, eventData.position.y, 0});
  previoustouchPosition = eventData.position;
  // The raw pixel step: the camera turns by how far the finger moved since the last event.
  SetAxes(touchDirection.x * _sensitivityX * Sensitivity_X, touchDirection.y * _sensitivityY * Sensitivity_Y);
}

void MoveCamera2::OnPointerUp(const PointerEventData& eventData) {
  if (auto* marker = touchPointer.get()) {
    marker->SetPosition({eventData.position.x, eventData.position.y, 0});
    marker->gameObject()->SetActive(false);
  }
  Release();
}

void MoveCamera2::OnDisable() {
  // Switched off under a held finger, no release would ever come and the camera would keep turning.
  if (isPressed) Release();
}

void MoveCamera2::Release() {
  isPressed = false;
  touchDirection = Vector2::zero();
  SetAxes(0, 0);
}

void MoveCamera2::SetAxes(float x, float y) {
  // Events that arrive before the first frame find no axes yet.
  if (m_CameraX_VirtualAxis) m_CameraX_VirtualAxis->Update(x);
  if (m_CameraY_VirtualAxis) m_CameraY_VirtualAxis->Update(y);
}

}  // namespace freeride
