// The garage's view of the car it dresses. It sits on a camera that is active only while the garage is
// open and frames the player's car (the one the garage shows) from a fixed place in the car's own
// space, wherever the car stands or was driven to, so the paint, wheels and tyre size are in sight.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class GarageCamera : public Component {
 public:
  // Authored, in the car's space (metres; +Z is its nose).
  Vector3 offset{-4.5f, 1.6f, 3.8f};  // where the camera stands
  Vector3 lookAt{0, 0.7f, 0};         // the point it looks at

  static void Describe(TypeTable<GarageCamera>& t);

 protected:
  void OnEnable() override;  // in place for the first frame drawn after the garage opens
  void LateUpdate() override;

 private:
  void Frame();
};

}  // namespace freeride
