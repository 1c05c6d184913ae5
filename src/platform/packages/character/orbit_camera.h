// A third-person camera that orbits its target at a fixed distance, turned by what the virtual look axes
// ("Mouse X", "Mouse Y") that touch pads, mice and the right stick write: by each value once, so a drag
// turns it by its length in pixels, not by how many frames its last step was held. With a character set, it
// orbits the character on foot and the car the character drives, pulled in before walls.
#pragma once

#include <cmath>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"
#include "platform/engine/type_table.h"
#include "platform/packages/character/camera_clearance.h"

namespace freeride {

class PlayerCharacter;

class OrbitCamera : public Component {
 public:
  // Authored.
  Ref<Transform> target;
  Ref<PlayerCharacter> character;  // when set, takes the place of `target`
  std::string axisX = "Mouse X";
  std::string axisY = "Mouse Y";
  float xSpeed = 0.2f;    // degrees of yaw per axis unit written (a canvas unit of drag)
  float ySpeed = 0.2f;    // degrees of pitch per axis unit written
  float sensitivity = 1;  // the player's setting: scales both speeds (not authored)
  float distance = 5;
  float height = 1.5f;  // the pivot above the target's origin
  float minPitch = -20;
  float maxPitch = 70;
  float yaw = 0;  // degrees; authored start, then the camera's state
  float pitch = 15;
  float probeRadius = 0;  // the camera's size: above 0 it is pulled in before walls

  // What the camera orbits now, or null.
  Transform* Focus() const;

  static void Describe(TypeTable<OrbitCamera>& t);

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  // The axes' travel at the last look; NaN until the first look after being switched on, so what was
  // dragged while another camera had the view does not swing this one.
  double seenX_ = NAN, seenY_ = NAN;
  CameraClearance clearance_;
};

}  // namespace freeride
