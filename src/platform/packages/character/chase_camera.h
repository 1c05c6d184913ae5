// The camera behind the car the character drives: it follows smoothly, looks a little ahead at speed (never
// back towards itself, so reversing still shows the car) and is pulled in before walls and kept above
// the ground so it never ends inside the scenery. On foot, and while switched to the
// orbit view, it leaves the camera to the orbit camera.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/packages/character/camera_clearance.h"

namespace freeride {

class PlayerCharacter;
class OrbitCamera;

class ChaseCamera : public Component {
 public:
  // Authored.
  Ref<PlayerCharacter> character;
  Ref<OrbitCamera> orbit;     // switched off while the chase view is on
  float distance = 6;         // behind the car
  float closest = 4.5f;       // the nearest it lets a car backing towards it come (level distance)
  float height = 2.2f;        // above the car's origin
  float lookHeight = 1.2f;    // the point looked at, above the car's origin
  float lookAhead = 0.3f;     // seconds of the car's motion added to the point looked at
  float maxLookAhead = 6;     // metres
  float followSharpness = 5;  // how fast the position catches up (per second)
  float turnSharpness = 3;    // how fast the view swings behind the car's heading (per second)
  float probeRadius = 0.25f;  // the camera's size for the wall test
  bool chaseWhileDriving = true;

  // Bound to the camera key: while driving, between the chase and the orbit view.
  void Switch();
  // The chase view positions the camera now.
  bool following() const { return following_; }

  static void Describe(TypeTable<ChaseCamera>& t);

 protected:
  void LateUpdate() override;

 private:
  bool following_ = false;
  Vector3 behind_;   // the smoothed direction from the car back to the camera
  Vector3 wanted_;   // the smoothed camera position before the wall test
  Vector3 lastCar_;  // the car's position a frame ago
  CameraClearance clearance_;
};

}  // namespace freeride
