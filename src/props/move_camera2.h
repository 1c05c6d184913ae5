// Turns finger drags on a screen area into the two virtual look axes ("Mouse X", "Mouse Y") that the
// orbit camera reads, so the player turns the view by touch. Sits on a UI element covering the area.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/input/virtual_axis.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace freeride {

class MoveCamera2 : public Component,
                    public IPointerDownHandler,
                    public IDragHandler,
                    public IPointerUpHandler {
 public:
  // Authored.
  std::string cameraAxisX = "Mouse X";
  std::string cameraAxisY = "Mouse Y";
  float _sensitivityX = 1;
  float _sensitivityY = 1;
  Ref<RectTransform> touchPointer;  // optional marker under the finger

  std::shared_ptr<VirtualAxis> m_CameraX_VirtualAxis;
  std::shared_ptr<VirtualAxis> m_CameraY_VirtualAxis;

  Vector2 touchDirection;         // the last drag step, screen pixels
  Vector2 previoustouchPosition;  // the pointer at the last event
  int currentPointerID = 0;
  bool isPressed = false;

  bool touchPosToMousePos = false;  // authored: also hand the finger to the pointer-position handler

  // Run-time factors on top of the authored sensitivities; other code may set them.
  float Sensitivity_Y = 1;
  float Sensitivity_X = 1;

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;

  static void Describe(TypeTable<MoveCamera2>& t);

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  void CreateVirtualAxes();
  void SetAxes(float x, float y);
  void Release();
};

}  // namespace freeride
