// The cameras of the car the character drives, cycled by the camera key: a near and a far chase view, a
// bonnet view and the orbit camera. The chase views follow smoothly, look a little ahead at speed (never
// back towards the camera, so reversing still shows the car) and are pulled in before walls and kept
// above the ground so they never end inside the scenery. On foot, and in the orbit view, it leaves the
// camera to the orbit camera. The view chosen is remembered. The chase and bonnet views shake when the
// car hits something, by how hard (the orbit view, which the player turns by hand, stays still).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/packages/character/camera_clearance.h"
#include "platform/packages/character/camera_shake.h"

namespace freeride {

class PlayerCharacter;
class OrbitCamera;
class Vehicle;

class ChaseCamera : public Component {
 public:
  // Authored.
  Ref<PlayerCharacter> character;
  Ref<OrbitCamera> orbit;  // switched off while the chase view is on
  float distance = 6;      // behind the car (the near chase view)
  float height = 2.2f;     // above the car's origin (the near chase view)
  float farDistance = 9;   // the far chase view's
  float farHeight = 3.2f;
  Vector3 bonnetOffset{0, 1.3f, 0.5f};  // the bonnet view's eye, in the car's frame
  float closest = 4.5f;                 // the nearest it lets a car backing towards it come (level distance)
  float lookHeight = 1.2f;              // the point looked at, above the car's origin
  float lookAhead = 0.3f;               // seconds of the car's motion added to the point looked at
  float maxLookAhead = 6;               // metres
  float followSharpness = 5;            // how fast the position catches up (per second)
  float turnSharpness = 3;              // how fast the view swings behind the car's heading (per second)
  float probeRadius = 0.25f;            // the camera's size for the wall test
  enum View { NearChase, FarChase, Bonnet, Orbit, ViewCount };
  int view = NearChase;  // the view while driving; the stored choice replaces it at start
  static constexpr const char* ViewKey = "CameraView";
  ShakeParams shake;  // how a hit shakes the chase and bonnet views

  // Bound to the camera key and button: the next view, stored.
  void Switch();
  // One of this component's views positions the camera now.
  bool following() const { return shows_; }
  float shakeAmplitude() const { return shake_.amplitude(); }  // 0..1, 0 at rest

  static void Describe(TypeTable<ChaseCamera>& t);

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Hears the hits of the car driven now (none on foot).
  void Listen(Vehicle* car);
  // Puts the camera there, shaken.
  void Place(Vector3 position, Quaternion rotation);

  bool shows_ = false;
  bool following_ = false;  // the smoothed chase state below is live
  Vector3 behind_;          // the smoothed direction from the car back to the camera
  Vector3 wanted_;          // the smoothed camera position before the wall test
  Vector3 lastCar_;         // the car's position a frame ago
  CameraClearance clearance_;
  CameraShake shake_;
  Ref<Vehicle> heard_;
  int hitToken_ = 0;
};

}  // namespace freeride
