/*
 * Checks how a camera turns a screen point into a world ray, which camera counts as the main one,
 * and where a ray meets a plane. The camera tests build a World first and hang cameras on its
 * objects; the plane test is plain arithmetic. Directions are compared as angles in degrees, so
 * one tolerance serves whichever way the camera faces.
 */
#include "platform/scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/screen.h"
#include "platform/engine/world.h"
#include "platform/scene/ray.h"

namespace freeride {
namespace {

constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;

float AngleBetween(Vector3 a, Vector3 b) {
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
  // clamp prevents that.
  return std::acos(std::clamp(Vector3::Dot(a.normalized(), b.normalized()), -1.f, 1.f)) * kRadToDeg;
}

TEST(CameraTest, ScreenPointToRayFollowsTheCameraAndTiltsTowardsThePoint) {
  World world;
  auto* obj = world.CreateObject("Main Camera");
  obj->transform()->SetPosition({1, 10, -4});
  obj->transform()->SetRotation(Quaternion::LookRotation({1, -1, 1}));
  auto* cam = obj->AddComponent<Camera>();
  Transform* t = obj->transform();

  Ray centre = cam->ScreenPointToRay({960, 540, 0});
  EXPECT_NEAR(AngleBetween(centre.direction, t->forward()), 0, 1e-2f);
  // Rays start on the near clip plane, not at the camera's own position.
  EXPECT_NEAR(Vector3::Distance(centre.origin, t->position() + t->forward() * cam->nearClipPlane), 0, 1e-4f);
  EXPECT_NEAR(centre.direction.magnitude(), 1, 1e-5f);

  // Half the vertical field of view is 30 degrees; across, tan(30) * 16/9 gives 45.75 degrees.
  float across = std::atan(std::tan(30 / kRadToDeg) * 16 / 9) * kRadToDeg;
  struct Case {
    Vector3 screen;
    Vector3 towards;  // the camera axis the ray leans to
    float degrees;
  } cases[] = {
      {{1920, 540, 0}, t->right(), across},
      {{0, 540, 0}, -t->right(), across},
      {{960, 1080, 0}, t->up(), 30},
      {{960, 0, 5}, -t->up(), 30},  // z plays no part
  };
  for (auto& c : cases) {
    Ray r = cam->ScreenPointToRay(c.screen);
    EXPECT_NEAR(AngleBetween(r.direction, t->forward()), c.degrees, 0.05f) << c.screen.x << "," << c.screen.y;
    // The ray lies in the plane of forward and the tested axis, so the two angles add up to 90. At
    // the top edge it is 30 from forward and 60 from up; leaning the wrong way would give 120.
    EXPECT_NEAR(AngleBetween(r.direction, c.towards), 90 - c.degrees, 0.05f)
        << c.screen.x << "," << c.screen.y;
  }

  // A smaller screen maps its own centre to the same ray.
  Screen::SetSize(800, 600);
  EXPECT_NEAR(AngleBetween(cam->ScreenPointToRay({400, 300, 0}).direction, t->forward()), 0, 1e-2f);
}

TEST(CameraTest, MainIsTheFirstEnabledMarkedCameraElseTheFirstCamera) {
  World world;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* plain = world.CreateObject("Minimap")->AddComponent<Camera>();
  auto* marked = world.CreateObject("Main Camera")->AddComponent<Camera>();
  marked->isMain = true;
  EXPECT_EQ(Camera::main(), marked);
  marked->SetEnabled(false);
  EXPECT_EQ(Camera::main(), plain);
  // The component itself stays enabled here; an inactive object is enough to rule its camera out.
  plain->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(PlaneTest, RaycastGivesTheSignedDistanceAndRefusesParallelRays) {
  Plane ground(Vector3::up(), Vector3::zero());
  struct Case {
    Ray ray;
    bool hit;
    float enter;
  } cases[] = {
      {Ray({0, 10, 0}, {0, -1, 0}), true, 10},
      {Ray({0, 10, 0}, {3, -4, 0}), true, 12.5f},  // slanted: 10 / 0.8
      {Ray({0, 10, 0}, {0, 1, 0}), false, -10},    // the plane is behind: the distance is still given
      {Ray({0, 10, 0}, {1, 0, 0}), false, 0},      // parallel
      {Ray({0, -2, 0}, {0, 1, 0}), true, 2},       // from below
  };
  for (auto& c : cases) {
    // A start value no case expects, so a refused ray must still write its distance.
    float enter = 99;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.enter;
    EXPECT_NEAR(enter, c.enter, 1e-4f);
    if (c.hit) {
      EXPECT_NEAR(c.ray.GetPoint(enter).y, 0, 1e-4f);
    }
  }
  Plane raised(Vector3::up() * 2, Vector3(5, 3, 5));  // the normal is normalised
  // The distance is minus the dot of the unit normal and the given point: -(1 * 3) = -3. The x and
  // z of the point don't count, and a height of 4 then gives 4 - 3 = 1.
  EXPECT_NEAR(raised.distance, -3, 1e-6f);
  EXPECT_NEAR(raised.GetDistanceToPoint({0, 4, 0}), 1, 1e-6f);
}

}  // namespace
}  // namespace freeride
