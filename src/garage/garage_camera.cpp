/*
 * Places the camera from two points fixed in the active car's space, on enabling and again on each
 * LateUpdate.
 */
#include "garage/garage_camera.h"

#include "platform/engine/transform.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

void GarageCamera::Describe(TypeTable<GarageCamera>& t) {
  t.Field("offset", &GarageCamera::offset).Field("lookAt", &GarageCamera::lookAt);
}

void GarageCamera::OnEnable() {
  Frame();
}

void GarageCamera::LateUpdate() {
  Frame();
}

void GarageCamera::Frame() {
  Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle();
  if (!car) return;  // nothing to show: the camera stays where it was
  Transform* t = car->transform();
  // Both points go through the car's transform, so the view follows its turning and tilting as
  // well as its position.
  Vector3 from = t->TransformPoint(offset);
  transform()->SetPositionAndRotation(from, Quaternion::LookRotation(t->TransformPoint(lookAt) - from));
}

}  // namespace freeride
