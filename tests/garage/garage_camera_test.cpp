#include "garage/garage_camera.h"

#include <gtest/gtest.h>

#include "garage_fixture.h"

namespace freeride {
namespace {

class GarageCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterGarageTestTypes(); }
};

// The camera opens with the garage and keeps the car on show in the same place of its view: the car the
// garage switches to, wherever that one stands and whichever way it faces.
TEST_F(GarageCameraTest, FramesTheCarOnShowFromItsOwnSide) {
  testing::Garage g;
  g.cars[2]->transform()->SetPositionAndRotation({30, 0, -12}, Quaternion::Euler(0, 90, 0));
  GameObject* view = g.world.CreateObject("GarageCamera", g.carCanvas->transform());
  auto* camera = view->AddComponent<GarageCamera>();
  camera->offset = {-4, 2, 3};
  camera->lookAt = {0, 1, 0};
  g.Boot();
  g.world.Step();
  auto expectFramed = [&](int car) {
    Transform* t = g.cars[car]->transform();
    Vector3 at = view->transform()->position(), expected = t->TransformPoint(camera->offset);
    EXPECT_LT((at - expected).magnitude(), 1e-4f) << "car " << car;
    Vector3 toTarget = (t->TransformPoint(camera->lookAt) - at).normalized();
    EXPECT_NEAR(Vector3::Dot(view->transform()->forward(), toTarget), 1, 1e-5f) << "car " << car;
  };
  expectFramed(0);
  g.garage->SelectVehicle(2);
  g.world.Step();
  expectFramed(2);

  // With no car on show the camera stays where it was.
  Vector3 before = view->transform()->position();
  g.cars[2]->SetActive(false);
  g.world.Step();
  EXPECT_LT((view->transform()->position() - before).magnitude(), 1e-6f);
}

}  // namespace
}  // namespace freeride
