#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "flow/driving_hud.h"
#include "platform/engine/type_table.h"

namespace freeride {
namespace {

TEST(DrivingHudTest, ReadsSpeedGearAndRevs) {
  struct Case {
    float speed;
    int gear;
    float rpm, throttle;
    const char* kmh;
    const char* gearShown;
    float revs;
    bool redline;
  };
  const Case cases[] = {
      {0, 1, 900, 0, "0", "N", 900.f / 6500, false},            // standing idle
      {0, 1, 1500, 0.5f, "0", "1", 1500.f / 6500, false},       // pulling away: in gear from the first step
      {0.2f, 1, 0, 0, "1", "N", 0, false},                      // crawling with no one driving
      {-11.95f, -1, 3000, 1, "43", "R", 3000.f / 6500, false},  // backwards: the speed has no sign
      {0, -1, 900, 0, "0", "R", 900.f / 6500, false},           // reverse stays shown at a stop
      {30.4f, 3, 6000, 1, "109", "3", 6000.f / 6500, true},     // past the shift point
      {55, 6, 7000, 1, "198", "6", 1, true},                    // revs never past the bar's end
  };
  for (const Case& c : cases) {
    DashboardReading r = ReadDashboard(c.speed, c.gear, c.rpm, 6500, c.throttle);
    EXPECT_EQ(r.speed, c.kmh) << c.speed;
    EXPECT_EQ(r.gear, c.gearShown) << c.speed << " gear " << c.gear;
    EXPECT_FLOAT_EQ(r.revs, c.revs) << c.rpm;
    EXPECT_EQ(r.redline, c.redline) << c.rpm;
  }
  // In mph the same speeds, whole miles per hour.
  EXPECT_EQ(ReadDashboard(30.4f, 3, 6000, 6500, 1, true).speed, "68");
  EXPECT_EQ(ReadDashboard(-11.95f, -1, 3000, 6500, 1, true).speed, "27");
}

// What shows at the wheel (the HUD's buttons, the driving canvas, the driving touch controls) lies side by
// side: a new element dropped on the pedals or the dashboard would take their taps or hide them.
TEST(DrivingHudTest, DrivingControlsDoNotOverlap) {
  std::ifstream in(std::filesystem::path(FREERIDE_ASSETS_DIR) / "scenes" / "GamePlay.json");
  Json scene = Json::parse(in);
  struct Box {
    std::string name;
    float x, y, w, h;
  };
  std::vector<Box> boxes;
  auto take = [&](const Json& parent) {
    for (const Json& o : parent.value("children", Json::array()))
      for (const Json& c : o["components"])
        if (c["type"] == "RectTransform" && c.contains("rect")) {
          const Json& r = c["rect"];
          boxes.push_back({o["name"], r[0], r[1], r[2], r[3]});
        }
  };
  std::function<void(const Json&)> walk = [&](const Json& o) {
    const std::string name = o.value("name", "");
    if (name == "Hud" || name == "DrivingCanvas" || name == "TouchDriving") take(o);
    for (const Json& child : o.value("children", Json::array())) walk(child);
  };
  for (const Json& o : scene["objects"]) walk(o);
  ASSERT_GE(boxes.size(), 9u);
  // The arrows, the wheel and the tilt marker are the player's choice of one: never on screen together.
  auto steering = [](const std::string& name) {
    if (name == "SteerLeftButton" || name == "SteerRightButton") return 1;
    return name == "SteeringWheel" ? 2 : name == "TiltSteering" ? 3 : 0;
  };
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (steering(a.name) && steering(b.name) && steering(a.name) != steering(b.name)) continue;
      bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
    }
}

}  // namespace
}  // namespace freeride
