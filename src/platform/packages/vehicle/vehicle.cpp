#include "platform/packages/vehicle/vehicle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/assert.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/vehicle/vehicle_aids.h"
#include "platform/packages/vehicle/vehicle_axles.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_sounds.h"
#include "platform/packages/vehicle/vehicle_tyre.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

constexpr float kRadPerSecToRPM = 60 / 6.2831853f;
constexpr float kImpactImpulse = 150;  // N*s: a lighter touch is no hit
constexpr float kSteerRate = 4;        // full locks per second the front wheels turn at
constexpr float kGive = 0.75f;         // s: how long a push against a wall builds up before the tyres feel it

Vector3 Flat(Vector3 v) {
  Vector3 f{v.x, 0, v.z};
  return f.sqrMagnitude() > 1e-8f ? f.normalized() : Vector3::forward();
}

}  // namespace

void Vehicle::Describe(TypeTable<Vehicle>& t) {
  t.Field("allWheelColliders", &Vehicle::allWheelColliders)
      .Field("registerAsPlayerVehicle", &Vehicle::registerAsPlayerVehicle)
      .Field("engineTorque", &Vehicle::engineTorque)
      .Field("engineIdleRPM", &Vehicle::engineIdleRPM)
      .Field("enginePeakTorqueRPM", &Vehicle::enginePeakTorqueRPM)
      .Field("engineRedlineRPM", &Vehicle::engineRedlineRPM)
      .Field("gearRatios", &Vehicle::gearRatios)
      .Field("reverseRatio", &Vehicle::reverseRatio)
      .Field("finalDrive", &Vehicle::finalDrive)
      .Field("drive", &Vehicle::drive)
      .Field("maxSpeed", &Vehicle::maxSpeed)
      .Field("maxReverseSpeed", &Vehicle::maxReverseSpeed)
      .Field("brakeTorque", &Vehicle::brakeTorque)
      .Field("handbrakeTorque", &Vehicle::handbrakeTorque)
      .Field("airDrag", &Vehicle::airDrag)
      .Field("rollingResistance", &Vehicle::rollingResistance)
      .Field("suspensionDistance", &Vehicle::suspensionDistance)
      .Field("suspensionSpring", &Vehicle::suspensionSpring)
      .Field("suspensionDamper", &Vehicle::suspensionDamper)
      .Field("tyreFriction", &Vehicle::tyreFriction)
      .Field("wheelMass", &Vehicle::wheelMass)
      .Field("steeringHelper", &Vehicle::steeringHelper)
      .Field("tractionHelper", &Vehicle::tractionHelper)
      .Field("angularDrag", &Vehicle::angularDrag)
      .Field("airRollDamping", &Vehicle::airRollDamping)
      .Field("maxSteerAngle", &Vehicle::maxSteerAngle)
      .Field("exitOffset", &Vehicle::exitOffset)
      .Field("throttleAxis", &Vehicle::throttleAxis)
      .Field("steerAxis", &Vehicle::steerAxis)
      .Field("handbrakeAxis", &Vehicle::handbrakeAxis)
      .Op("SetThrottle", &Vehicle::SetThrottle)
      .Op("SetSteer", &Vehicle::SetSteer)
      .Op("SetHandbrake", &Vehicle::SetHandbrake);
}

std::vector<WheelCollider*> Vehicle::AllWheelColliders() const {
  std::vector<WheelCollider*> out;
  if (allWheelColliders.empty()) return gameObject()->GetComponentsInChildren<WheelCollider>(true);
  for (auto& w : allWheelColliders)
    if (auto* c = w.get()) out.push_back(c);
  return out;
}

BehaviorPreset Vehicle::CurrentBehavior() const {
  if (auto* settings = VehicleSettings::Instance(); settings && settings->overrideBehavior)
    if (auto* preset = settings->SelectedBehavior()) return *preset;
  return BehaviorPreset{gameObject()->name(), steeringHelper, tractionHelper, angularDrag, maxSteerAngle};
}

void Vehicle::SetThrottle(float value) {
  pedalInput_ = Mathf::Clamp(value, -1, 1);
}
void Vehicle::SetSteer(float value) {
  steerInput_ = Mathf::Clamp(value, -1, 1);
}
void Vehicle::SetHandbrake(bool on) {
  handbrakeInput_ = on;
}

bool Vehicle::isControlled() const {
  auto& manager = *VehicleSceneManager::Instance();
  return manager.playerInControl() && manager.activePlayerVehicle() == this;
}

Vector3 Vehicle::velocity() const {
  const Rigidbody* body = body_.get() ? body_.get() : gameObject()->GetComponent<Rigidbody>();
  return body ? body->velocity() : Vector3::zero();
}

float Vehicle::speed() const {
  return Vector3::Dot(velocity(), Flat(transform()->forward()));
}

int Vehicle::groundedWheels() const {
  return static_cast<int>(
      std::count_if(wheels_.begin(), wheels_.end(), [](const Wheel& w) { return w.grounded; }));
}

void Vehicle::OnEnable() {
  if (registerAsPlayerVehicle) VehicleSceneManager::Instance()->SetActivePlayerVehicle(this);
}

void Vehicle::OnDisable() {
  // A car that is switched off (the garage shows another) is nobody's to drive or dress.
  if (auto* manager = World::Get().FindSystem<VehicleSceneManager>())
    if (manager->activePlayerVehicle() == this) manager->SetActivePlayerVehicle(nullptr);
}

const std::vector<WheelCollider*>& Vehicle::Wheels() {
  // Looked up again only when the hierarchy or the authored list changed, or a wheel went.
  bool fresh = wheelsStamp_ == Transform::hierarchyStamp() && wheelsAuthored_ == allWheelColliders.size() &&
               wheelRefs_.size() == wheelPointers_.size();
  for (size_t i = 0; fresh && i < wheelRefs_.size(); ++i) fresh = wheelRefs_[i].get() == wheelPointers_[i];
  if (!fresh) {
    wheelPointers_ = AllWheelColliders();
    wheelRefs_.assign(wheelPointers_.begin(), wheelPointers_.end());
    wheelsStamp_ = Transform::hierarchyStamp();
    wheelsAuthored_ = allWheelColliders.size();
  }
  return wheelPointers_;
}

Rigidbody* Vehicle::Body() {
  if (!body_) body_ = gameObject()->GetComponent<Rigidbody>();
  return body_.get();
}

EngineParams Vehicle::Engine() const {
  return {engineTorque, engineIdleRPM, enginePeakTorqueRPM, engineRedlineRPM};
}

PowertrainParams Vehicle::Powertrain() const {
  return {Engine(), {gearRatios, reverseRatio, finalDrive, engineRedlineRPM}, maxSpeed, maxReverseSpeed};
}

float Vehicle::maxEngineRPM() const {
  return MaxEngineRPM(Engine());
}

void Vehicle::FixedUpdate() {
  Rigidbody* body = Body();
  if (!body || !body->isActiveAndEnabled()) return;
  const float dt = Time::fixedDeltaTime();
  const bool control = isControlled();
  const float pedal =
      control ? Mathf::Clamp(pedalInput_ + CrossPlatformInputManager::GetAxis(throttleAxis), -1, 1) : 0.f;
  const float steer =
      control ? Mathf::Clamp(steerInput_ + CrossPlatformInputManager::GetAxis(steerAxis), -1, 1) : 0.f;
  // Nobody at the wheel: the car is parked with the handbrake on.
  const bool handbrake =
      !control || handbrakeInput_ || CrossPlatformInputManager::GetAxis(handbrakeAxis) > 0.5f;

  // The last step's hits; resting on something (its roof, say) takes about its weight's impulse.
  const float hit = body->contactImpulse();
  if (hit > std::max(kImpactImpulse, 2 * body->mass * Physics::gravity().magnitude() * dt))
    impacted.Raise(hit);

  const std::vector<WheelCollider*>& wheels = Wheels();
  const bool wheelsChanged = TakeRadii(wheels);

  const BehaviorPreset preset = CurrentBehavior();
  const float lock = std::clamp(preset.maxSteerAngle, 0.f, 89.f);
  // Less lock at speed: a full turn of the wheel at 50 m/s would spin any car.
  const float target = steer * lock * Mathf::Lerp(1, 0.4f, std::abs(speed()) / 50);
  const float oldAngle = steerAngle_;
  const float turn = kSteerRate * lock * dt;
  steerAngle_ = std::clamp(target, steerAngle_ - turn, steerAngle_ + turn);

  if (body->IsSleeping() && pedal == 0 && !wheelsChanged) {
    // At rest: nothing to push. The front wheels may still be turned.
    throttle_ = 0;
    brake_ = control ? 0.f : 1.f;
    sidewaysSlip_ = 0;
    engineRPM_ = control ? engineIdleRPM : 0;
    if (steerAngle_ != oldAngle) PlaceModels(wheels, body->rotation());
    return;
  }
  if (wheelsChanged) body->WakeUp();
  Drive(*body, wheels, pedal, handbrake, control);
  PlaceModels(wheels, body->rotation());
}

struct Vehicle::Contact {
  RaycastHit hit;
  Rigidbody* ground = nullptr;
  Vector3 velocity;  // m/s of the chassis at the contact, relative to the ground
  float load = 0;    // N
};

// What every wheel of a step shares.
struct Vehicle::WheelStep {
  Vector3 up, forward;       // the chassis'
  float dt = 0;              // s
  float carMass = 0;         // kg of the chassis at each grounded wheel
  float rimMass = 0;         // kg of a wheel, counted at its rim
  float brake = 0;           // 0..1 of the brake torque
  float driveTorque = 0;     // N*m at each driven wheel
  float engineBraking = 0;   // N*m dragging each driven wheel
  bool handbrake = false;    // the rear wheels locked
  float tractionHelper = 0;  // 0..1, the preset's
  // m/s of forward motion the last step's contacts took from the chassis (its nose against a wall, say).
  Vector3 blocked;
};

void Vehicle::TakePlacement(Rigidbody& body, PhysicsWorld& physics) {
  // Placed by hand since the last step (the repositioner, a script): the physics takes the new place first.
  const Quaternion placed = transform()->rotation(), simulated = body.rotation();
  const float turn = std::abs(placed.x * simulated.x + placed.y * simulated.y + placed.z * simulated.z +
                              placed.w * simulated.w);
  if ((body.position() - transform()->position()).sqrMagnitude() > 1e-8f || turn < 1 - 1e-6f) physics.Sync();
}

int Vehicle::CastWheels(Rigidbody& body, const std::vector<WheelCollider*>& wheels, PhysicsWorld& physics,
                        float weight, std::vector<Contact>& contacts) {
  const size_t n = wheels.size();
  FREERIDE_ASSERT(wheels_.size() == n && contacts.size() == n);
  const Quaternion rot = body.rotation();
  const Vector3 up = rot * Vector3::up();
  const Quaternion toCar = rot.Inverse();
  const Vector3 com = body.worldCenterOfMass();
  std::vector<float> ahead(n);
  for (size_t i = 0; i < n; ++i) ahead[i] = (toCar * (wheels[i]->transform()->position() - com)).z;
  // Each spring carries its axle's share of the weight at its rest place.
  const AxleSplit axles = SplitAxles(ahead);
  const SuspensionParams suspension{std::max(suspensionDistance, 0.01f) / 2, suspensionSpring,
                                    suspensionDamper};
  const float half = suspension.halfTravel;
  int grounded = 0;
  for (size_t i = 0; i < n; ++i) {
    Wheel& w = wheels_[i];
    w.front = ahead[i] > 0;
    w.driven = drive == DriveType::All || (drive == DriveType::Front) == w.front;
    Contact& c = contacts[i];
    const Vector3 top = wheels[i]->transform()->position() + up * half;
    w.grounded =
        physics.RaycastSolid(Ray(top, -up), c.hit, 2 * half + w.radius, Physics::DefaultRaycastLayers, &body);
    if (!w.grounded) {
      w.travel = -half;
      continue;
    }
    ++grounded;
    w.travel = half - (c.hit.distance - w.radius);
    c.ground = c.hit.rigidbody();
    c.velocity = body.GetPointVelocity(c.hit.point);
    if (c.ground) c.velocity = c.velocity - c.ground->GetPointVelocity(c.hit.point);
    c.load =
        SuspensionLoad(suspension, RestLoad(axles, w.front, weight), w.travel, Vector3::Dot(c.velocity, up));
  }
  return grounded;
}

void Vehicle::Drive(Rigidbody& body, const std::vector<WheelCollider*>& wheels, float pedal, bool handbrake,
                    bool control) {
  const float dt = Time::fixedDeltaTime();
  const BehaviorPreset preset = CurrentBehavior();
  PhysicsWorld& physics = World::Get().System<PhysicsWorld>();
  TakePlacement(body, physics);
  const Quaternion rot = body.rotation();
  const Vector3 up = rot * Vector3::up(), fwd = rot * Vector3::forward();
  const Vector3 v = body.velocity();
  const float mass = std::max(body.mass.value(), 1.f);
  const size_t n = wheels.size();
  if (n == 0) return;
  std::vector<Contact> contacts(n);
  const int grounded = CastWheels(body, wheels, physics, mass * Physics::gravity().magnitude(), contacts);

  // Engine and gearbox, the traction helper closing the throttle.
  PowertrainInput in;
  float drivenSpin = 0, spinning = 0;
  for (const Wheel& w : wheels_) {
    if (!w.driven) continue;
    drivenSpin += w.spin;
    ++in.drivenWheels;
    if (w.grounded) spinning = std::max(spinning, w.longSlip);
  }
  in.pedal = pedal;
  in.forwardSpeed = Vector3::Dot(v, fwd);
  in.wheelRPM = in.drivenWheels ? drivenSpin / static_cast<float>(in.drivenWheels) * kRadPerSecToRPM : 0;
  in.grounded = grounded > 0;
  in.control = control;
  in.tractionCut = TractionCut(preset.tractionHelper, spinning, sidewaysSlip_);
  in.dt = dt;
  const PowertrainOutput power = RunPowertrain(Powertrain(), gearbox_, in);
  gearbox_ = power.gearbox;
  throttle_ = power.throttle;
  brake_ = power.brake;
  engineRPM_ = power.engineRPM;

  WheelStep step;
  step.up = up;
  step.forward = fwd;
  step.dt = dt;
  step.carMass = mass / static_cast<float>(std::max(grounded, 1));
  step.rimMass = 0.5f * std::max(wheelMass, 1.f);
  step.brake = power.brake;
  step.driveTorque = power.driveTorque;
  step.engineBraking = power.engineBraking;
  step.handbrake = handbrake;
  step.tractionHelper = preset.tractionHelper;
  // A car pushed against a wall would creep on into it as its bumper and tyres give, and the steered tyres
  // would turn that creep sideways; the rigid contact takes the push before the tyres feel any of it. They
  // are given back the speed the push would have built over the give, so a car with its nose on a wall
  // steers away from it.
  if (const float back = -Vector3::Dot(body.contactPush(), fwd); back > 0)
    step.blocked = fwd * (back / mass * kGive / dt);
  float slideMax = 0;
  for (size_t i = 0; i < n; ++i)
    slideMax = std::max(slideMax, DriveWheel(body, *wheels[i], wheels_[i], contacts[i], step));
  sidewaysSlip_ = slideMax;

  // The preset's aids on the chassis, then the air.
  const float yawRate = Vector3::Dot(body.angularVelocity(), up);
  if (grounded >= 2)
    if (auto help = SteeringHelp(v, up, fwd, preset.steeringHelper, dt))
      body.AddForce(*help, ForceMode::VelocityChange);
  if (auto damping = YawDamping(yawRate, preset.angularDrag, dt))
    body.AddTorque(up * *damping, ForceMode::VelocityChange);
  // A wheel off the ground (one side thrown up by a ramp's edge, a jump): the roll is damped the same way,
  // so a car kicked on one side lands on its wheels more often than on its roof.
  if (grounded < static_cast<int>(n)) {
    const float rollRate = Vector3::Dot(body.angularVelocity(), fwd);
    if (auto damping = YawDamping(rollRate, airRollDamping, dt))
      body.AddTorque(fwd * *damping, ForceMode::VelocityChange);
  }
  if (v.sqrMagnitude() > kQuiet * kQuiet) body.AddForce(v * (-airDrag * v.magnitude()));
}

float Vehicle::DriveWheel(Rigidbody& body, const WheelCollider& collider, Wheel& w, const Contact& c,
                          const WheelStep& step) {
  const float r = std::max(w.radius, 0.05f);
  const float inertia = WheelInertia(step.rimMass, r);
  const float grip = SlidingGrip(tyreFriction * collider.grip, w.slip);
  // The most torque the tyre can pass to the road now; the anti-lock brakes (not the handbrake) and the
  // traction helper hold a grounded tyre near it.
  const float gripTorque = grip * c.load * r;
  float brakeTorqueNow = step.brake * brakeTorque;
  if (w.grounded) brakeTorqueNow = AntiLockBrake(brakeTorqueNow, gripTorque, w.longSlip);
  if (step.handbrake && !w.front) brakeTorqueNow = std::max(brakeTorqueNow, handbrakeTorque);
  if (w.driven) brakeTorqueNow += step.engineBraking;
  if (w.grounded) brakeTorqueNow += rollingResistance * c.load * r;
  float driveTorque = w.driven ? step.driveTorque : 0;
  if (w.grounded) driveTorque = TractionLimit(driveTorque, gripTorque, w.longSlip, step.tractionHelper);
  w.spin += driveTorque * step.dt / inertia;
  const float brakeImpulse = brakeTorqueNow * step.dt;  // the most the brake can turn the wheel by, N*m*s

  float sliding = 0;  // m/s across the tyre
  if (!w.grounded) {
    w.spin = SpinInAir(w.spin, brakeImpulse, inertia);
    w.longSlip = 0;
    w.slip = 0;
  } else {
    const Vector3 up = step.up, normal = c.hit.normal;
    const Vector3 heading = w.front ? Quaternion::AngleAxis(steerAngle_, up) * step.forward : step.forward;
    const Vector3 along = (heading - normal * Vector3::Dot(heading, normal)).normalized();
    const Vector3 across = Vector3::Cross(normal, along);
    TyreInput tyre;
    tyre.spin = w.spin;
    tyre.radius = r;
    tyre.rimMass = step.rimMass;
    tyre.carMass = step.carMass;
    tyre.grip = grip;
    tyre.load = c.load;
    tyre.vAlong = Vector3::Dot(c.velocity, along);
    tyre.vAcross = Vector3::Dot(c.velocity, across);
    sliding = std::abs(tyre.vAcross);
    if (w.front) tyre.vAcross += Vector3::Dot(step.blocked, across);
    tyre.brakeImpulse = brakeImpulse;
    tyre.dt = step.dt;
    const TyreOutput out = SolveTyre(tyre);
    w.spin = out.spin;
    w.longSlip = out.longSlip;
    w.slip = out.slip;
    const Vector3 force = up * c.load + (along * out.along + across * out.across) / step.dt;
    body.AddForceAtPosition(force, c.hit.point);
    if (c.ground && !c.ground->isKinematic) c.ground->AddForceAtPosition(-force, c.hit.point);
  }
  FREERIDE_ASSERT(std::isfinite(w.spin));
  w.angle = std::fmod(w.angle + w.spin * step.dt / Quaternion::kDegToRad, 360.f);
  return sliding;
}

bool Vehicle::TakeRadii(const std::vector<WheelCollider*>& wheels) {
  bool changed = wheels_.size() != wheels.size();
  wheels_.resize(wheels.size());
  Rigidbody* body = nullptr;  // looked up only for a wheel that changed
  PhysicsWorld* physics = nullptr;
  Vector3 up;
  float grown = 0;
  int standing = 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    // A bigger tyre (the garage scales the collider's object) lifts the car by its extra radius.
    float r = wheels[i]->radius * std::abs(wheels[i]->transform()->lossyScale().y);
    // (a scale read back from a turning car wobbles in its last bits: that is no new tyre)
    const float old = wheels_[i].radius;
    if (std::abs(r - old) <= 1e-5f) continue;
    changed = true;
    wheels_[i].radius = r;
    if (old <= 0) continue;  // the first look: nothing to compare with
    if (!body) {
      body = Body();
      physics = World::Get().FindSystem<PhysicsWorld>();
      if (body) up = body->rotation() * Vector3::up();
    }
    if (!body || !physics) continue;  // scenery: nothing stands on springs
    // Standing on it: the old tyre reaches the ground (a car asleep since it was loaded never cast).
    const float half = std::max(suspensionDistance, 0.01f) / 2;
    RaycastHit hit;
    if (physics->RaycastSolid(Ray(wheels[i]->transform()->position() + up * half, -up), hit, 2 * half + old,
                              Physics::DefaultRaycastLayers, body)) {
      grown += r - old;
      ++standing;
    }
  }
  // The springs keep their compression: the wheel centres stay where they were on the car, which stands
  // higher by the radius gained.
  if (standing > 0) transform()->SetPosition(transform()->position() + up * (grown / standing));
  return changed;
}

void Vehicle::FitWheels() {
  if (!TakeRadii(Wheels())) return;
  if (Rigidbody* body = Body()) body->WakeUp();
}

void Vehicle::PlaceModels(const std::vector<WheelCollider*>& wheels, Quaternion rotation) {
  const Vector3 up = rotation * Vector3::up();
  FREERIDE_ASSERT(wheels_.size() == wheels.size());
  for (size_t i = 0; i < wheels.size(); ++i) {
    Transform* model = wheels[i]->wheelModel.get();
    if (!model) continue;
    Wheel& w = wheels_[i];
    if (!w.baseTaken) {
      w.base = rotation.Inverse() * model->rotation();
      w.baseTaken = true;
    }
    const Quaternion steered = w.front ? Quaternion::AngleAxis(steerAngle_, Vector3::up()) : Quaternion();
    model->SetPositionAndRotation(
        wheels[i]->transform()->position() + up * w.travel,
        rotation * steered * Quaternion::AngleAxis(w.angle, Vector3::right()) * w.base);
  }
}

void Vehicle::Start() {
  if (!gameObject()->GetComponent<VehicleSounds>()) gameObject()->AddComponent<VehicleSounds>();
}

}  // namespace freeride
