/*
 * Turns the active vehicle's readings into dashboard text and a rev bar. The ReadDashboard that
 * does the arithmetic takes plain numbers, so it can be run without a car; its Vehicle overload
 * just collects the arguments. Update calls it each frame and copies the result into whichever
 * widgets are set. The unit is held in mph_, which Start loads from the preference store and
 * ToggleUnit writes back.
 */
#include "flow/driving_hud.h"

#include <cmath>

#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

DashboardReading ReadDashboard(float speed, int gear, float rpm, float maxRPM, float throttle, bool mph) {
  DashboardReading r;
  const float perMs = mph ? 3600 / 1609.344f : 3.6f;
  // 20 m/s reads as 72 km/h, or as 45 mph (44.74 rounded); abs drops the minus sign of reversing.
  r.speed = std::to_string(static_cast<long>(std::lround(std::abs(speed) * perMs)));
  // The gearbox has no neutral of its own: a car standing with its foot off the gas shows N, as an
  // automatic in park would.
  if (gear < 0) {
    r.gear = "R";
  } else if (std::abs(speed) < kStandingSpeed && throttle <= 0) {
    r.gear = "N";
  } else {
    r.gear = std::to_string(gear);
  }
  // A car that reports no top revs gets an empty bar instead of a division by zero.
  r.revs = maxRPM > 0 ? Mathf::Clamp01(rpm / maxRPM) : 0;
  r.redline = r.revs > kUpshiftShare;
  return r;
}

DashboardReading ReadDashboard(const Vehicle& car, bool mph) {
  return ReadDashboard(car.speed(), car.gear(), car.engineRPM(), car.maxEngineRPM(), car.throttleInput(),
                       mph);
}

void DrivingHud::Describe(TypeTable<DrivingHud>& t) {
  t.Field("speedText", &DrivingHud::speedText)
      .Field("unitText", &DrivingHud::unitText)
      .Field("gearText", &DrivingHud::gearText)
      .Field("revBar", &DrivingHud::revBar)
      .Field("revColor", &DrivingHud::revColor)
      .Field("redlineColor", &DrivingHud::redlineColor)
      .Op("ToggleUnit", &DrivingHud::ToggleUnit);
}

void DrivingHud::Start() {
  // Anything but a stored 1, a missing key included, means km/h.
  mph_ = Prefs::GetInt(MphKey, 0) == 1;
}

void DrivingHud::ToggleUnit() {
  SetUnit(!mph_);
  Prefs::SetInt(MphKey, mph_ ? 1 : 0);
  Prefs::Save();
}

void DrivingHud::Update() {
  const Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle();
  // Without an active car the widgets keep their last contents.
  if (!car) return;
  DashboardReading r = ReadDashboard(*car, mph_);
  if (Text* t = speedText.get()) t->text = r.speed;
  if (Text* t = unitText.get()) t->text = mph_ ? "mph" : "km/h";
  if (Text* t = gearText.get()) t->text = r.gear;
  if (Image* bar = revBar.get()) {
    bar->SetFillAmount(r.revs);
    bar->color = r.redline ? redlineColor : revColor;
  }
}

}  // namespace freeride
