/*
 * Each LateUpdate turns the look axes' travel since the last reading into yaw and pitch, then sets
 * the camera back from a pivot above whatever Focus picks. The angles carry over between frames,
 * while the position is worked out afresh, without smoothing. ChaseCamera switches this component
 * off and on, and each enabling drops the old readings.
 */
#include "platform/packages/character/orbit_camera.h"

#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/character/camera_clearance.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {

void OrbitCamera::Describe(TypeTable<OrbitCamera>& t) {
  t.Field("target", &OrbitCamera::target)
      .Field("character", &OrbitCamera::character)
      .Field("axisX", &OrbitCamera::axisX)
      .Field("axisY", &OrbitCamera::axisY)
      .Field("xSpeed", &OrbitCamera::xSpeed)
      .Field("ySpeed", &OrbitCamera::ySpeed)
      .Field("distance", &OrbitCamera::distance)
      .Field("height", &OrbitCamera::height)
      .Field("minPitch", &OrbitCamera::minPitch)
      .Field("maxPitch", &OrbitCamera::maxPitch)
      .Field("yaw", &OrbitCamera::yaw)
      .Field("pitch", &OrbitCamera::pitch)
      .Field("probeRadius", &OrbitCamera::probeRadius);
}

Transform* OrbitCamera::Focus() const {
  if (auto* c = character.get()) {
    // EnterVehicle switches the character's own object off, so while riding the car has to win.
    if (Vehicle* car = c->vehicle()) return car->transform();
    return c->transform();
  }
  return target.get();
}

void OrbitCamera::OnEnable() {
  seenX_ = seenY_ = NAN;
}

namespace {
// What was written to the axis since `seen`, which then moves on.
float Moved(const std::string& axis, double& seen) {
  double travel = CrossPlatformInputManager::GetAxisTravel(axis);
  // With NaN the call only records a starting point; subtracting in double keeps small steps exact
  // against a large total.
  float moved = std::isnan(seen) ? 0.f : static_cast<float>(travel - seen);
  seen = travel;
  return moved;
}
}  // namespace

void OrbitCamera::LateUpdate() {
  yaw += Moved(axisX, seenX_) * xSpeed * sensitivity;
  // The remainder keeps its sign and the same view: 370 becomes 10, -370 becomes -10.
  if (yaw >= 360 || yaw <= -360) yaw = std::fmod(yaw, 360.f);
  // Dragging up tilts the view up, so the camera sinks.
  pitch = Mathf::Clamp(pitch - Moved(axisY, seenY_) * ySpeed * sensitivity, minPitch, maxPitch);
  Transform* focus = Focus();
  // Both axes are already read by here, so movement without a focus isn't saved up.
  if (!focus) return;
  Quaternion rotation = Quaternion::Euler(pitch, yaw, 0);
  Vector3 pivot = focus->position() + Vector3::up() * height;
  Vector3 wanted = pivot - rotation * Vector3::forward() * distance;
  transform()->SetPositionAndRotation(clearance_.Spot(pivot, wanted, probeRadius, focus->gameObject()),
                                      rotation);
}

}  // namespace freeride
