// The dashboard while driving, bottom right above the pedals: the speed in km/h, the gear (R, N, 1..)
// and the engine's revs as a bar that turns red where the gearbox shifts up. It reads the active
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
  std::string speed;  // whole km/h, either way
  std::string gear;   // "R" in reverse, "N" standing idle, else the gear's number
  float revs = 0;     // 0..1 of the engine's top revs
  bool redline = false;
};

// speed m/s (negative backwards), rpm and maxRPM rev/min, throttle 0..1 as the vehicle reports them.
DashboardReading ReadDashboard(float speed, int gear, float rpm, float maxRPM, float throttle);
DashboardReading ReadDashboard(const Vehicle& car);

class DrivingHud : public Component {
 public:
  Ref<Text> speedText;                        // authored
  Ref<Text> gearText;                         // authored
  Ref<Image> revBar;                          // authored; filled horizontally
  Color revColor = Color::white();            // authored: the bar below the shift point
  Color redlineColor{0.95f, 0.2f, 0.15f, 1};  // authored: the bar at and above it

  static void Describe(TypeTable<DrivingHud>& t);

 protected:
  void Update() override;
};

}  // namespace freeride
