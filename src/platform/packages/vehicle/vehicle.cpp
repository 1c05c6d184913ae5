#include "platform/packages/vehicle/vehicle.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_sounds.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

constexpr float kRadPerSecToRPM = 60 / 6.2831853f;
constexpr float kImpactImpulse = 150;  // N*s: a lighter touch is no hit
// A tyre sliding faster than kSlideStart loses grip, down to kSlidingGrip of its peak at kSlideFull.
constexpr float kSlideStart = 1.5f, kSlideFull = 5.f;
constexpr float kSlidingGrip = 0.75f;
constexpr float kPeakSlip = 0.3f;  // m/s a tyre slips by at its best grip
// Each tyre takes this share of its own sideways speed per step; all four at once would overdo it.
constexpr float kLateralRelaxation = 0.6f;
constexpr float kBumpStop = 10;         // times the spring, past the end of the travel
constexpr float kSteerRate = 4;         // full locks per second the front wheels turn at
constexpr float kShiftSeconds = 0.25f;  // no drive while the gearbox changes gear
constexpr float kUpshift = 0.9f;        // share of the redline
constexpr float kDownshift = 0.7f;      // share of the redline the lower gear would turn at
constexpr float kStandingSpeed = 0.3f;  // m/s: slower than this, a car on its brakes stands
constexpr float kStandingSeconds = 0.3f;
constexpr float kEngineBraking = 0.12f;  // share of the peak torque a closed throttle drags with
// Speeds (m/s, rad/s) too small for the aids and the air to bother with: their pushes would keep a
// standing car from falling asleep.
constexpr float kQuiet = 1e-3f;
constexpr float kSteeringHelpRate = 5;  // per second: the share of the slip angle a full helper takes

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

float Vehicle::EngineTorqueAt(float rpm) const {
  const float idle = engineIdleRPM, peak = std::max(enginePeakTorqueRPM, idle + 1),
              redline = std::max(engineRedlineRPM, peak + 1);
  if (rpm >= redline) return 0;  // the fuel is cut
  float share = rpm <= peak ? Mathf::Lerp(0.6f, 1, (rpm - idle) / (peak - idle))
                            : Mathf::Lerp(1, 0.75f, (rpm - peak) / (redline - peak));
  return engineTorque * share;
}

void Vehicle::ChooseGear(float pedal, float forwardSpeed, float wheelRPM, bool grounded) {
  const float dt = Time::fixedDeltaTime();
  shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
  // The other way is selected once the car has stood for a moment with the brake held.
  const bool braking = gear_ > 0 ? pedal < -0.1f : pedal > 0.1f;
  standing_ = braking && std::abs(forwardSpeed) < kStandingSpeed ? standing_ + dt : 0;
  if (standing_ >= kStandingSeconds) {
    gear_ = gear_ > 0 ? -1 : 1;
    standing_ = 0;
    return;
  }
  if (gear_ < 0) return;
  const int top = std::max(1, static_cast<int>(gearRatios.size()));
  gear_ = std::clamp(gear_, 1, top);
  if (shiftTimer_ > 0 || !grounded || gearRatios.empty()) return;
  const float rpm = std::abs(wheelRPM) * gearRatios[gear_ - 1] * finalDrive;
  if (gear_ < top && rpm > kUpshift * engineRedlineRPM) {
    ++gear_;
    shiftTimer_ = kShiftSeconds;
  } else if (gear_ > 1 &&
             rpm * gearRatios[gear_ - 2] / gearRatios[gear_ - 1] < kDownshift * engineRedlineRPM) {
    --gear_;
  }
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
  bool wheelsChanged = wheels_.size() != wheels.size();
  wheels_.resize(wheels.size());
  for (size_t i = 0; i < wheels.size(); ++i) {
    // A bigger tyre (the garage scales the collider's object) lifts the car by its extra radius.
    float r = wheels[i]->radius * std::abs(wheels[i]->transform()->lossyScale().y);
    // (a scale read back from a turning car wobbles in its last bits: that is no new tyre)
    if (std::abs(r - wheels_[i].radius) > 1e-5f) {
      wheelsChanged = true;
      wheels_[i].radius = r;
    }
  }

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
    sidewaysSlip_ = 0;
    engineRPM_ = control ? engineIdleRPM : 0;
    if (steerAngle_ != oldAngle) PlaceModels(wheels, body->rotation());
    return;
  }
  if (wheelsChanged) body->WakeUp();
  Drive(*body, wheels, pedal, handbrake, control);
  PlaceModels(wheels, body->rotation());
}

void Vehicle::Drive(Rigidbody& body, const std::vector<WheelCollider*>& wheels, float pedal, bool handbrake,
                    bool control) {
  const float dt = Time::fixedDeltaTime();
  const BehaviorPreset preset = CurrentBehavior();
  PhysicsWorld& physics = World::Get().System<PhysicsWorld>();
  // Placed by hand since the last step (the repositioner, a script): the physics takes the new place first.
  const Quaternion placed = transform()->rotation(), simulated = body.rotation();
  const float turn = std::abs(placed.x * simulated.x + placed.y * simulated.y + placed.z * simulated.z +
                              placed.w * simulated.w);
  if ((body.position() - transform()->position()).sqrMagnitude() > 1e-8f || turn < 1 - 1e-6f) physics.Sync();
  const Quaternion rot = body.rotation();
  const Vector3 up = rot * Vector3::up(), fwd = rot * Vector3::forward();
  const Quaternion toCar = rot.Inverse();
  const Vector3 com = body.worldCenterOfMass();
  const Vector3 v = body.velocity();
  const float forwardSpeed = Vector3::Dot(v, fwd);
  const float mass = std::max(body.mass.value(), 1.f);
  const float weight = mass * Physics::gravity().magnitude();
  const size_t n = wheels.size();
  if (n == 0) return;

  // How the weight splits between the axles at rest (by the lever rule): each spring carries its share
  // at its rest place.
  std::vector<Vector3> local(n);
  float frontZ = 0, rearZ = 0;
  int front = 0, rear = 0;
  for (size_t i = 0; i < n; ++i) {
    local[i] = toCar * (wheels[i]->transform()->position() - com);
    if (local[i].z > 0) {
      frontZ += local[i].z;
      ++front;
    } else {
      rearZ += local[i].z;
      ++rear;
    }
  }
  float frontShare = front && !rear ? 1.f : 0.f;
  if (front && rear) {
    frontZ /= static_cast<float>(front);
    rearZ /= static_cast<float>(rear);
    frontShare = Mathf::Clamp01(-rearZ / (frontZ - rearZ));
  }

  struct Contact {
    RaycastHit hit;
    Rigidbody* ground = nullptr;
    Vector3 velocity;  // of the chassis at the contact, relative to the ground
    float load = 0;
  };
  std::vector<Contact> contacts(n);
  int grounded = 0, drivenCount = 0;
  float drivenSpin = 0;
  const float half = std::max(suspensionDistance, 0.01f) / 2;
  for (size_t i = 0; i < n; ++i) {
    Wheel& w = wheels_[i];
    w.front = local[i].z > 0;
    w.driven = drive == DriveType::All || (drive == DriveType::Front) == w.front;
    if (w.driven) {
      drivenSpin += w.spin;
      ++drivenCount;
    }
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
    const float share = (w.front ? frontShare / static_cast<float>(std::max(front, 1))
                                 : (1 - frontShare) / static_cast<float>(std::max(rear, 1))) *
                        weight;
    float load = share + suspensionSpring * w.travel - suspensionDamper * Vector3::Dot(c.velocity, up);
    if (w.travel > half) load += kBumpStop * suspensionSpring * (w.travel - half);
    c.load = std::max(load, 0.f);
  }

  // Engine and gearbox.
  const float wheelRPM = drivenCount ? drivenSpin / static_cast<float>(drivenCount) * kRadPerSecToRPM : 0;
  ChooseGear(pedal, forwardSpeed, wheelRPM, grounded > 0);
  float throttle = gear_ > 0 ? std::max(pedal, 0.f) : std::max(-pedal, 0.f);
  float brake = gear_ > 0 ? std::max(-pedal, 0.f) : std::max(pedal, 0.f);
  if (!control) brake = 1;
  throttle_ = throttle;
  if ((gear_ > 0 && forwardSpeed > maxSpeed) || (gear_ < 0 && -forwardSpeed > maxReverseSpeed)) throttle = 0;
  const float ratio =
      (gear_ > 0 ? (gearRatios.empty() ? 1.f : gearRatios[gear_ - 1]) : -reverseRatio) * finalDrive;
  const float rpm = std::abs(wheelRPM * ratio);
  // Below the launch revs the clutch slips: the engine revs with the pedal, not with the wheels.
  const float launch = engineIdleRPM + throttle * (enginePeakTorqueRPM - engineIdleRPM) * 0.5f;
  const float engineAt = std::max(rpm, launch);
  engineRPM_ = control ? std::clamp(engineAt, engineIdleRPM, maxEngineRPM()) : 0;

  // The traction helper closes the throttle while the control wheels spin or the car slides sideways.
  float spinning = 0;
  for (size_t i = 0; i < n; ++i)
    if (wheels_[i].driven && wheels_[i].grounded) spinning = std::max(spinning, wheels_[i].longSlip);
  const float cut = 1 - preset.tractionHelper * std::max(Mathf::Clamp01((spinning - 0.5f) / 1.5f),
                                                         Mathf::Clamp01((sidewaysSlip_ - 1) / 3));
  const float torque = shiftTimer_ > 0 ? 0 : throttle * cut * EngineTorqueAt(engineAt);
  const float perDriven = drivenCount ? torque * ratio / static_cast<float>(drivenCount) : 0;
  const float engineDrag =
      throttle == 0 && control && drivenCount
          ? kEngineBraking * engineTorque *
                Mathf::Clamp01((rpm - engineIdleRPM) / (maxEngineRPM() - engineIdleRPM)) * std::abs(ratio) /
                static_cast<float>(drivenCount)
          : 0;

  // Tyres.
  const float carShare = mass / static_cast<float>(std::max(grounded, 1));  // the car's mass at a wheel
  const float wheelShare = 0.5f * std::max(wheelMass, 1.f);                 // a wheel's, at its rim
  const float coupling = 1 / wheelShare + 1 / carShare;
  float slideMax = 0;
  for (size_t i = 0; i < n; ++i) {
    Wheel& w = wheels_[i];
    const Contact& c = contacts[i];
    const float r = std::max(w.radius, 0.05f);
    const float inertia = wheelShare * r * r;
    const float grip = tyreFriction * wheels[i]->grip *
                       Mathf::Lerp(1, kSlidingGrip, (w.slip - kSlideStart) / (kSlideFull - kSlideStart));
    // The most torque the tyre can pass to the road now. The brakes never ask for more (the cars have
    // anti-lock brakes; the handbrake has none); the traction helper keeps the engine from it too.
    // Both hold the tyre near its peak: a little less once it has started to slip, a little more else.
    const float gripTorque = grip * c.load * r;
    float brakeTorqueNow = brake * brakeTorque;
    if (w.grounded)
      brakeTorqueNow = std::min(brakeTorqueNow, gripTorque * (w.longSlip < -kPeakSlip ? 0.8f : 1.05f));
    if (handbrake && !w.front) brakeTorqueNow = std::max(brakeTorqueNow, handbrakeTorque);
    if (w.driven) brakeTorqueNow += engineDrag;
    if (w.grounded) brakeTorqueNow += rollingResistance * c.load * r;
    float driveTorque = w.driven ? perDriven : 0;
    const float driveLimit = gripTorque * (std::abs(w.longSlip) > kPeakSlip ? 0.8f : 1.05f);
    if (w.grounded && std::abs(driveTorque) > driveLimit)
      driveTorque =
          std::copysign(Mathf::Lerp(std::abs(driveTorque), driveLimit, preset.tractionHelper), driveTorque);
    w.spin += driveTorque * dt / inertia;
    const float brakeImpulse = brakeTorqueNow * dt;  // the most the brake can turn the wheel by, N*m*s

    if (!w.grounded) {
      // Brakes slow a wheel in the air down to standing, never backwards.
      const float stop = brakeImpulse / inertia;
      w.spin = std::abs(w.spin) <= stop ? 0 : w.spin - std::copysign(stop, w.spin);
      w.angle = std::fmod(w.angle + w.spin * dt / Quaternion::kDegToRad, 360.f);
      w.longSlip = 0;
      w.slip = 0;
      continue;
    }
    const Vector3 normal = c.hit.normal;
    const Vector3 heading = w.front ? Quaternion::AngleAxis(steerAngle_, up) * fwd : fwd;
    const Vector3 along = (heading - normal * Vector3::Dot(heading, normal)).normalized();
    const Vector3 across = Vector3::Cross(normal, along);
    const float vAlong = Vector3::Dot(c.velocity, along), vAcross = Vector3::Dot(c.velocity, across);
    const float spinSlip = w.spin * r - vAlong;

    // Along the tyre: the impulse that makes the wheel roll with the ground, with the brake helping. A
    // brake strong enough holds the wheel still and, grip allowing, the car with it.
    const float hold = -vAlong * carShare;
    const float brakeNeeded = hold * r - inertia * w.spin;
    float brakeNow = brakeNeeded;
    float jAlong = hold;
    if (std::abs(brakeNeeded) > brakeImpulse) {
      brakeNow = std::copysign(brakeImpulse, brakeNeeded);
      jAlong = (spinSlip + brakeNow * r / inertia) / coupling;
    }
    const float limit = grip * c.load * dt;
    float jAcross = -vAcross * carShare * kLateralRelaxation;
    const float j = std::sqrt(jAlong * jAlong + jAcross * jAcross);
    if (j > limit) {
      jAlong *= limit / j;
      jAcross *= limit / j;
      brakeNow = std::copysign(brakeImpulse, brakeNeeded);  // the tyre slides: the brake pulls fully
    }
    const float before = w.spin;
    w.spin += (brakeNow - jAlong * r) / inertia;
    if (brakeImpulse > 0 && before * w.spin < 0) w.spin = 0;  // a brake locks a wheel, never turns it back
    w.angle = std::fmod(w.angle + w.spin * dt / Quaternion::kDegToRad, 360.f);
    w.longSlip = w.spin * r - (vAlong + jAlong / carShare);
    const float sliding =
        std::max(0.f, std::abs(vAcross) - std::abs(jAcross) / (carShare * kLateralRelaxation));
    w.slip = std::sqrt(w.longSlip * w.longSlip + sliding * sliding);
    slideMax = std::max(slideMax, std::abs(vAcross));

    const Vector3 force = up * c.load + (along * jAlong + across * jAcross) / dt;
    body.AddForceAtPosition(force, c.hit.point);
    if (c.ground && !c.ground->isKinematic) c.ground->AddForceAtPosition(-force, c.hit.point);
  }
  sidewaysSlip_ = slideMax;

  const float yawRate = Vector3::Dot(body.angularVelocity(), up);
  if (grounded >= 2 && preset.steeringHelper > 0 && std::abs(forwardSpeed) > 1) {
    // The steering helper turns the velocity towards where the car points (backwards when reversing).
    const Vector3 flat = v - up * Vector3::Dot(v, up);
    const Vector3 heading = fwd * (forwardSpeed < 0 ? -1.f : 1.f);
    const float slipAngle =
        std::atan2(Vector3::Dot(Vector3::Cross(flat, heading), up), Vector3::Dot(flat, heading));
    if (std::abs(slipAngle) > kQuiet) {
      const float turn = slipAngle * Mathf::Clamp01(preset.steeringHelper * kSteeringHelpRate * dt);
      body.AddForce(Quaternion::AngleAxis(turn / Quaternion::kDegToRad, up) * flat - flat,
                    ForceMode::VelocityChange);
    }
  }
  const float keep = 1 / (1 + std::max(preset.angularDrag, 0.f) * dt);
  if (std::abs(yawRate) > kQuiet) body.AddTorque(up * (yawRate * (keep - 1)), ForceMode::VelocityChange);
  if (v.sqrMagnitude() > kQuiet * kQuiet) body.AddForce(v * (-airDrag * v.magnitude()));
}

void Vehicle::PlaceModels(const std::vector<WheelCollider*>& wheels, Quaternion rotation) {
  const Vector3 up = rotation * Vector3::up();
  for (size_t i = 0; i < wheels.size() && i < wheels_.size(); ++i) {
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
