// The cars of the gameplay scene on the physics: each test loads the ground and one car as authored.
#include <gtest/gtest.h>

#include <fstream>

#include "app/registration.h"
#include "platform/engine/process_state.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// The ground and the car, with the components the physics needs (the rest point at objects left out).
std::string SceneWith(const std::string& car, const Json& extra = Json::array()) {
  std::ifstream in(fs::path(FREERIDE_ASSETS_DIR) / "scenes" / "GamePlay.json");
  Json scene = Json::parse(in);
  static const std::set<std::string> kept{"Vehicle", "Rigidbody", "BoxCollider", "WheelCollider", "WheelModel"};
  Json objects = Json::array();
  std::function<void(Json&)> strip = [&](Json& o) {
    Json comps = Json::array();
    for (auto& c : o.value("components", Json::array()))
      if (kept.count(c["type"].get<std::string>())) comps.push_back(c);
    o["components"] = comps;
    for (auto& child : o["children"]) strip(child);
    if (o.contains("children") && o["children"].is_null()) o.erase("children");
  };
  for (auto& o : scene["objects"]) {
    const std::string name = o["name"];
    if (name != "Ground" && name != car && name != "WheelSets") continue;
    if (name == car) o["active"] = true;
    strip(o);
    objects.push_back(o);
  }
  for (auto& o : extra) objects.push_back(o);
  return Json{{"objects", objects}}.dump();
}

class DrivingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessState::ResetAll();
    RegisterAllComponents(ComponentRegistry::Global());
  }
  void TearDown() override { ProcessState::ResetAll(); }

  Vehicle* Load(const std::string& car, const Json& extra = Json::array()) {
    world.LoadSceneFromJson("GamePlay", SceneWith(car, extra), "GamePlay.json");
    Vehicle* v = world.Find(car)->GetComponent<Vehicle>();
    VehicleSceneManager::Instance().SetActivePlayerVehicle(v);
    return v;
  }
  void Drive(Vehicle* v) { (void)v; VehicleSceneManager::Instance().SetPlayerInControl(true); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02);
  }

  World world;
};

TEST_F(DrivingTest, Debug) {
  Vehicle* car = Load("Car0");
  Rigidbody* body = car->gameObject()->GetComponent<Rigidbody>();
  for (int i = 0; i < 100; ++i) {
    Steps(5);
    printf("%d y=%.6f v=%.4f w=%.4f sleep=%d imp=%.2f com=%.3f\n", i, car->transform()->position().y, body->velocity().magnitude(), body->angularVelocity().magnitude(), body->IsSleeping(), body->contactImpulse(), body->worldCenterOfMass().y);
  }
  Drive(car);
  car->SetThrottle(1);
  for (int i = 0; i < 100; ++i) {
    Steps(5);
    printf("%d t=%.1f kmh=%.1f gear=%d rpm=%.0f y=%.4f slip=%.2f\n", i, (i+1)*0.1, car->speed()*3.6, car->gear(), car->engineRPM(), car->transform()->position().y, car->sidewaysSlip());
  }
}

}  // namespace
}  // namespace freeride
