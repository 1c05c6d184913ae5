// A drivable car of the vehicle package: a chassis rigidbody (on the car's object) carried by raycast
// wheels, one per wheel collider. Each wheel casts down from its suspension top; the spring holds the
// wheel centre at its collider's place when the car stands still, so a car rests where it was put. The
// tyres grip up to their friction times the load (a friction circle shared by driving, braking and
// cornering) and slide with less; an engine with a torque curve turns the driven wheels through an
// automatic gearbox; every car has anti-lock brakes. Driver aids (the behaviour preset) act on top: the
// steering helper turns the velocity towards the heading, the traction helper closes the throttle when
// the driven wheels spin or the car slides and holds the drive torque near the tyre's grip, the angular
// drag damps the yaw rate, the maximum steer angle bounds the front wheels.
//
// The step is in parts, each pure over plain structs: the axle loads and suspension (vehicle_axles.h),
// the engine and gearbox (vehicle_powertrain.h), the tyre (vehicle_tyre.h) and the driver aids
// (vehicle_aids.h). This component casts the wheels, feeds the parts and applies what they return.
//
// Without a Rigidbody on its object a car stands as scenery. A car at rest sleeps with its rigidbody: nothing
// is cast or pushed until a driver presses a pedal, something hits it or its wheels change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/notification.h"
#include "platform/engine/type_table.h"
#include "platform/packages/vehicle/vehicle_powertrain.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/wheel_collider.h"

namespace freeride {

class PhysicsWorld;
class Rigidbody;

enum class DriveType { Front, Rear, All };

template <>
struct EnumNames<DriveType> {
  static constexpr std::array values = {std::pair{"Front", DriveType::Front},
                                        std::pair{"Rear", DriveType::Rear}, std::pair{"All", DriveType::All}};
};

class Vehicle : public Component {
 public:
  // Authored. An empty list means every wheel collider under the car.
  std::vector<Ref<WheelCollider>> allWheelColliders;
  bool registerAsPlayerVehicle = false;  // becomes the active player vehicle whenever it is switched on
  // Engine and gearbox.
  float engineTorque = 260;          // N*m at the peak of the curve
  float engineIdleRPM = 900;         // rev/min
  float enginePeakTorqueRPM = 4200;  // rev/min: the curve rises from 60% at idle to 100% here, then to 75%
  float engineRedlineRPM = 6500;     // rev/min: the fuel is cut above it
  // Engine turns per wheel turn, before the final drive: first gear to top.
  std::vector<float> gearRatios{3.6f, 2.2f, 1.5f, 1.15f, 0.92f, 0.76f};
  float reverseRatio = 3.4f;  // engine turns per wheel turn backwards, before the final drive
  float finalDrive = 3.7f;    // times every gear
  DriveType drive = DriveType::Rear;
  float maxSpeed = 55;         // m/s forwards: the limiter
  float maxReverseSpeed = 12;  // m/s backwards
  // Brakes at full pedal; the handbrake locks the rear wheels.
  float brakeTorque = 2400;      // N*m per wheel
  float handbrakeTorque = 4000;  // N*m per rear wheel
  // Resistance.
  float airDrag = 0.4f;              // N per (m/s)^2
  float rollingResistance = 0.015f;  // share of a tyre's load (N) that drags it, at its radius
  // Wheels and suspension, the same for every wheel.
  float suspensionDistance = 0.2f;  // metres of travel, half of it above the rest place
  float suspensionSpring = 35000;   // N/m per wheel
  float suspensionDamper = 2400;    // N*s/m per wheel
  float tyreFriction = 1.0f;        // peak grip of the road, times each tyre's own grip
  float wheelMass = 20;             // kg, half of it at the rim: how quickly the wheels spin up and lock
  // Own handling, used unless the settings' override flag selects a preset for every vehicle; the same
  // meaning and units as BehaviorPreset's fields.
  float steeringHelper = 0.5f;      // 0..1
  float tractionHelper = 0.5f;      // 0..1, on the engine only
  float angularDrag = 0.5f;         // 1/s
  float airRollDamping = 4;         // 1/s on the roll rate while a wheel is off the ground
  float maxSteerAngle = 35;         // degrees
  Vector3 exitOffset{-1.5f, 0, 0};  // m: where a driver steps out, in the car's frame (by the left door)
  std::string throttleAxis = "Vertical";
  std::string steerAxis = "Horizontal";
  std::string handbrakeAxis = "Handbrake";  // pulled while above 0.5

  // Raised with the contact impulse (N*s) of a step in which the chassis hit something hard.
  Notification<float> impacted;

  // The wheel colliders that exist (authored list, or the ones under the car).
  std::vector<WheelCollider*> AllWheelColliders() const;
  // The handling in force: the settings' selected preset when they override, else the car's own.
  BehaviorPreset CurrentBehavior() const;

  // Driving input in -1..1, added to the virtual axes of the same purpose (scripts, on-screen pedals).
  // The vertical input is the throttle forwards and the brake backwards; held for a moment at a stop,
  // the brake selects reverse, where the two swap.
  void SetThrottle(float value);
  void SetSteer(float value);
  void SetHandbrake(bool on);
  bool isControlled() const;  // the active player vehicle, with the player in control
  // Takes the wheels' sizes as they now are (a tyre set or the garage's tyre size changed them): a car
  // standing on its wheels is raised or lowered at once by what its tyres' radius changed by, so the
  // wheels neither sink into the body nor hang under it while the springs would settle it. The next
  // physics step does the same for a change nobody announced.
  void FitWheels();

  Vector3 velocity() const;
  float speed() const;  // m/s along the car's heading, negative when reversing

  // For the car's sounds and the dashboard. The engine runs only while someone drives: 0 rpm otherwise.
  float engineRPM() const { return engineRPM_; }
  float idleRPM() const { return engineIdleRPM; }
  float maxEngineRPM() const;
  EngineParams Engine() const;                       // the engine's tunables above
  float throttleInput() const { return throttle_; }  // 0..1, the pedal after the gearbox's choice
  float brakeInput() const {
    return brake_;
  }  // 0..1 of the brakes from the pedal (1 parked), not the handbrake
  float sidewaysSlip() const { return sidewaysSlip_; }  // m/s, the fastest sideways slide of a wheel
  int gear() const { return gearbox_.gear; }            // 1.., or -1 in reverse
  float steerAngle() const { return steerAngle_; }      // degrees of the front wheels, right positive
  int groundedWheels() const;

  static void Describe(TypeTable<Vehicle>& t);

 protected:
  void Start() override;  // gives the car its sounds

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  struct Wheel {
    float spin = 0;      // rad/s
    float angle = 0;     // degrees turned, for the model
    float slip = 0;      // m/s the tyre slid by last step, along and across
    float longSlip = 0;  // m/s the tyre spun (+) or locked (-) by last step
    float radius = -1;   // as last used, metres
    bool grounded = false;
    bool front = false;  // ahead of the centre of mass: it steers
    bool driven = false;
    float travel = 0;  // metres the wheel centre sits above its rest place
    bool baseTaken = false;
    Quaternion base;  // the model's rotation in the car's frame as authored
  };

  struct Contact;    // a grounded wheel's ray hit and load
  struct WheelStep;  // what every wheel of a step shares

  Rigidbody* Body();
  const std::vector<WheelCollider*>& Wheels();
  PowertrainParams Powertrain() const;
  // One step of the car, in order: the suspension (CastWheels), the engine and gearbox, each tyre
  // (DriveWheel), the preset's aids on the chassis.
  void Drive(Rigidbody& body, const std::vector<WheelCollider*>& wheels, float pedal, bool handbrake,
             bool control);
  void TakePlacement(Rigidbody& body, PhysicsWorld& physics);
  // Casts each wheel and finds its load; the wheels on the ground.
  int CastWheels(Rigidbody& body, const std::vector<WheelCollider*>& wheels, PhysicsWorld& physics,
                 float weight, std::vector<Contact>& contacts);
  // Brakes, drives and pushes one wheel; m/s its tyre slid sideways at (0 in the air).
  float DriveWheel(Rigidbody& body, const WheelCollider& collider, Wheel& w, const Contact& c,
                   const WheelStep& step);
  void PlaceModels(const std::vector<WheelCollider*>& wheels, Quaternion rotation);
  // Notes each wheel's radius, lifting a standing car by what they grew; true when one changed.
  bool TakeRadii(const std::vector<WheelCollider*>& wheels);

  Ref<Rigidbody> body_;
  std::vector<Ref<WheelCollider>> wheelRefs_;
  std::vector<WheelCollider*> wheelPointers_;
  uint64_t wheelsStamp_ = ~uint64_t{0};
  size_t wheelsAuthored_ = 0;
  float pedalInput_ = 0;
  float steerInput_ = 0;
  bool handbrakeInput_ = false;
  std::vector<Wheel> wheels_;
  float steerAngle_ = 0;
  float throttle_ = 0;
  float brake_ = 0;
  float engineRPM_ = 0;
  float sidewaysSlip_ = 0;
  GearboxState gearbox_;
};

}  // namespace freeride
