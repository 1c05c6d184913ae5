// The dashboard while driving, bottom right above the pedals: the speed in km/h or mph (a tap on the
// dashboard switches, and the choice is kept in the preferences), the gear (R, N, 1..) and the engine's
// revs as a bar that turns red where the gearbox shifts up. It reads the active
// player vehicle each frame and lives on the driving canvas, so it shows only while driving and hides
// under a full-screen panel with the rest of the driving controls.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace freeride {

class Vehicle;

struct DashboardReading {
  std::string speed;  // whole km/h (or mph), either way
  std::string gear;   // "R" in reverse, "N" standing idle, else the gear's number
  float revs = 0;     // 0..1 of the engine's top revs
  bool redline = false;
};

// speed m/s (negative backwards), rpm and maxRPM rev/min, throttle 0..1 as the vehicle reports them.
DashboardReading ReadDashboard(float speed, int gear, float rpm, float maxRPM, float throttle,
                               bool mph = false);
DashboardReading ReadDashboard(const Vehicle& car, bool mph);

class DrivingHud : public Component {
 public:
  Ref<Text> speedText;                        // authored
  Ref<Text> unitText;                         // authored
  Ref<Text> gearText;                         // authored
  Ref<Image> revBar;                          // authored; filled horizontally
  Color revColor = Color::white();            // authored: the bar below the shift point
  Color redlineColor{0.95f, 0.2f, 0.15f, 1};  // authored: the bar at and above it

  static constexpr const char* MphKey = "SpeedUnitMph";  // 1: mph, else km/h

  void ToggleUnit();                      // and stores the choice
  void SetUnit(bool mph) { mph_ = mph; }  // as the options screen stored it

  static void Describe(TypeTable<DrivingHud>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool mph_ = false;
};

}  // namespace freeride
