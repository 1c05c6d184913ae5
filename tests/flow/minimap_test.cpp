#include <gtest/gtest.h>

#include "flow/minimap.h"

namespace freeride {
namespace {

// Where a road point lands on the map for the player's place and heading. The map turns so the heading
// points up; east lies right of north, so heading east puts north on the left.
TEST(MinimapTest, MapsTheGroundAroundTheHeadingUp) {
  struct Case {
    const char* what;
    Vector3 at, forward, road;
    float scale;
    Vector2 lands;
  };
  const Case cases[] = {
      {"north, ahead", {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, 2, {0, 20}},
      {"north, east of the car", {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 2, {20, 0}},
      {"east, ahead", {0, 0, 0}, {1, 0, 0}, {10, 0, 0}, 2, {0, 20}},
      {"east, north is left", {0, 0, 0}, {1, 0, 0}, {0, 0, 10}, 2, {-20, 0}},
      {"south, behind", {4, 0, 6}, {0, 0, -1}, {4, 0, 16}, 1, {0, -10}},
      {"west, from the car's place", {4, 0, 6}, {-1, 0, 0}, {4, 0, 16}, 1, {10, 0}},
      {"north-east, ahead", {0, 0, 0}, {1, 0, 1}, {10, 0, 10}, 1, {0, 14.142136f}},
      {"nose up a ramp: levelled", {0, 0, 0}, {0, 0.5f, 1}, {0, 0, 10}, 1, {0, 10}},
      {"height is no distance", {0, 5, 0}, {0, 0, 1}, {10, -3, 0}, 1, {10, 0}},
      {"straight up: as north", {0, 0, 0}, {0, 1, 0}, {10, 0, 0}, 1, {10, 0}},
  };
  for (const Case& c : cases) {
    Vector2 p = MapToView(c.road, c.at, c.forward, c.scale);
    EXPECT_NEAR(p.x, c.lands.x, 1e-4f) << c.what;
    EXPECT_NEAR(p.y, c.lands.y, 1e-4f) << c.what;
  }
}

}  // namespace
}  // namespace freeride
