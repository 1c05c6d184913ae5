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

namespace freeride {
namespace {

constexpr float kStopSpeed = 0.05f;           // below this, a car without throttle stands still
constexpr float kRollingDeceleration = 1.5f;  // m/s^2 of rolling resistance while coasting

Vector3 Flat(Vector3 v) {
  Vector3 f{v.x, 0, v.z};
  return f.sqrMagnitude() > 1e-8f ? f.normalized() : Vector3::forward();
}

}  // namespace

void Vehicle::Describe(TypeTable<Vehicle>& t) {
  t.Field("allWheelColliders", &Vehicle::allWheelColliders)
      .Field("registerAsPlayerVehicle", &Vehicle::registerAsPlayerVehicle)
      .Field("maxSpeed", &Vehicle::maxSpeed)
      .Field("maxReverseSpeed", &Vehicle::maxReverseSpeed)
      .Field("acceleration", &Vehicle::acceleration)
      .Field("drag", &Vehicle::drag)
      .Field("wheelBase", &Vehicle::wheelBase)
      .Field("steeringHelper", &Vehicle::steeringHelper)
      .Field("tractionHelper", &Vehicle::tractionHelper)
      .Field("angularDrag", &Vehicle::angularDrag)
      .Field("maxSteerAngle", &Vehicle::maxSteerAngle)
      .Field("exitOffset", &Vehicle::exitOffset)
      .Field("throttleAxis", &Vehicle::throttleAxis)
      .Field("steerAxis", &Vehicle::steerAxis)
      .Op("SetThrottle", &Vehicle::SetThrottle)
      .Op("SetSteer", &Vehicle::SetSteer);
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
  throttleInput_ = Mathf::Clamp(value, -1, 1);
}
void Vehicle::SetSteer(float value) {
  steerInput_ = Mathf::Clamp(value, -1, 1);
}

bool Vehicle::isControlled() const {
  auto& manager = VehicleSceneManager::Instance();
  return manager.playerInControl() && manager.activePlayerVehicle() == this;
}

float Vehicle::speed() const {
  return Vector3::Dot(velocity_, Flat(transform()->forward()));
}

void Vehicle::OnEnable() {
  if (registerAsPlayerVehicle) VehicleSceneManager::Instance().SetActivePlayerVehicle(this);
}

void Vehicle::OnDisable() {
  // A car that is switched off (the garage shows another) is nobody's to drive or dress.
  if (auto* manager = World::Get().FindSystem<VehicleSceneManager>())
    if (manager->activePlayerVehicle() == this) manager->SetActivePlayerVehicle(nullptr);
}

void Vehicle::FixedUpdate() {
  const bool control = isControlled();
  const float throttle =
      control ? Mathf::Clamp(throttleInput_ + CrossPlatformInputManager::GetAxis(throttleAxis), -1, 1) : 0.f;
  pedal_ = std::abs(throttle);
  const float steer =
      control ? Mathf::Clamp(steerInput_ + CrossPlatformInputManager::GetAxis(steerAxis), -1, 1) : 0.f;
  // A parked car leaves its transform alone, so the physics keeps it a static shape.
  if (throttle == 0 && velocity_ == Vector3::zero() && yawRate_ == 0) return;

  const float dt = Time::deltaTime();
  const BehaviorPreset b = CurrentBehavior();
  Transform* t = transform();
  const Vector3 heading = Flat(t->forward());

  // The motion splits into speed along the heading and sideways slip; turning the body (below) turns
  // part of the speed into slip for the next step.
  float along = Vector3::Dot(velocity_, heading);
  Vector3 slip = velocity_ - heading * along;
  along += throttle * acceleration * dt;
  along -= along * Mathf::Clamp01(drag * dt);
  if (throttle == 0) along -= std::copysign(std::min(std::abs(along), kRollingDeceleration * dt), along);
  along = Mathf::Clamp(along, -maxReverseSpeed, maxSpeed);
  if (throttle == 0 && std::abs(along) < kStopSpeed) along = 0;
  // Grip takes the slip out of the motion; a low traction helper lets the car slide.
  slip *= 1 - Mathf::Clamp01((2 + 38 * b.tractionHelper) * dt);
  if (slip.sqrMagnitude() < kStopSpeed * kStopSpeed) slip = Vector3::zero();

  // Bicycle model: the yaw rate the front wheels ask for; the steering helper sets how fast the body
  // follows, the angular drag damps it.
  const float wheelAngle = steer * b.maxSteerAngle * Quaternion::kDegToRad;
  const float wantedYaw = along * std::tan(wheelAngle) / std::max(wheelBase, 0.1f);
  yawRate_ += (wantedYaw - yawRate_) * Mathf::Clamp01((1 + 9 * b.steeringHelper) * dt);
  yawRate_ -= yawRate_ * Mathf::Clamp01(b.angularDrag * dt);
  if (wantedYaw == 0 && std::abs(yawRate_) < 1e-3f) yawRate_ = 0;

  velocity_ = heading * along + slip;
  if (velocity_ != Vector3::zero()) t->SetPosition(t->position() + velocity_ * dt);
  if (yawRate_ != 0)
    t->SetRotation(Quaternion::AngleAxis(yawRate_ * dt / Quaternion::kDegToRad, Vector3::up()) *
                   t->rotation());
}

// ---- What the car's sounds read.

void Vehicle::Start() {
  if (!gameObject()->GetComponent<VehicleSounds>()) gameObject()->AddComponent<VehicleSounds>();
}

float Vehicle::engineRPM() const {
  // Each gear's top speed as a share of the car's: the revolutions climb through a gear, drop at the shift.
  constexpr std::array<float, 5> top{0.2f, 0.38f, 0.56f, 0.78f, 1.f};
  const float v = std::abs(speed()) / std::max(maxSpeed, 0.1f);
  size_t gear = 0;
  while (gear + 1 < top.size() && v > top[gear] * 0.97f) ++gear;
  const float inGear = Mathf::Clamp01(v / top[gear]);
  // Pulling away, the clutch lets the pedal hold the engine above what the wheels turn it at.
  return idleRPM() + (maxEngineRPM() - idleRPM()) * std::max(inGear, 0.35f * pedal_);
}

float Vehicle::sidewaysSlip() const {
  const Vector3 heading = Flat(transform()->forward());
  const Vector3 slip = velocity_ - heading * Vector3::Dot(velocity_, heading);
  return Vector3{slip.x, 0, slip.z}.magnitude();
}

}  // namespace freeride
