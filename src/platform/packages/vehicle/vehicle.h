// A drivable car of the vehicle package: its wheel colliders, its own handling and a small kinematic
// driving model (bicycle steering, sideways slip that the traction helper damps). It moves only while it
// is the scene manager's active player vehicle with the player in control, or while it still rolls.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/notification.h"
#include "platform/engine/type_table.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/wheel_collider.h"

namespace freeride {

class Vehicle : public Component {
 public:
  // Authored. An empty list means every wheel collider under the car.
  std::vector<Ref<WheelCollider>> allWheelColliders;
  bool registerAsPlayerVehicle = false;  // becomes the active player vehicle whenever it is switched on
  float maxSpeed = 30;                   // m/s forwards
  float maxReverseSpeed = 8;             // m/s backwards
  float acceleration = 6;                // m/s^2 at full throttle
  float drag = 0.15f;                    // share of the speed lost per second
  float wheelBase = 2.6f;                // metres between the axles
  // Own handling, used unless the settings' override flag selects a preset for every vehicle.
  float steeringHelper = 0.5f;
  float tractionHelper = 0.5f;
  float angularDrag = 0.5f;
  float maxSteerAngle = 35;
  Vector3 exitOffset{-1.5f, 0, 0};  // where a driver steps out, in the car's frame (by the left door)
  std::string throttleAxis = "Vertical";
  std::string steerAxis = "Horizontal";

  // The wheel colliders that exist (authored list, or the ones under the car).
  std::vector<WheelCollider*> AllWheelColliders() const;
  // The handling in force: the settings' selected preset when they override, else the car's own.
  BehaviorPreset CurrentBehavior() const;

  // Driving input in -1..1, added to the virtual axes of the same purpose (scripts, on-screen pedals).
  void SetThrottle(float value);
  void SetSteer(float value);
  bool isControlled() const;  // the active player vehicle, with the player in control

  Vector3 velocity() const { return velocity_; }
  float speed() const;  // m/s along the car's heading, negative when reversing

  static void Describe(TypeTable<Vehicle>& t);

  // ---- What the car's sounds read (VehicleSounds), from the driving model.
  float engineRPM() const;  // a five-speed box over the speed range; the pedal revs it at a standstill
  float idleRPM() const { return 800; }
  float maxEngineRPM() const { return 7000; }
  float throttleInput() const { return pedal_; }  // 0..1, the pedal as the driver holds it
  float sidewaysSlip() const;                     // m/s, the body's sideways sliding speed
  // Raised with the collision impulse in N*s when the chassis hits something hard enough to hear.
  Notification<float> impacted;

 protected:
  void Start() override;  // gives the car its sounds
  // ---- end of what the sounds read

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  float throttleInput_ = 0;
  float steerInput_ = 0;
  Vector3 velocity_;
  float yawRate_ = 0;  // radians per second
  float pedal_ = 0;    // the last step's throttle, forwards or backwards
};

}  // namespace freeride
