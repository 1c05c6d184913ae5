/*
 * Builds a reduced gameplay scene from the shipped JSON and loads it with a player at the wheel.
 * Objects are filtered by name, then their components by type down through the children, and
 * straights and extras are appended before the result is dumped to text for the World.
 */
#include "helpers/driving_scene.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride::test {

// The ten straight pieces join end to end: piece i spans z from 200 + 500 * i to 700 + 500 * i, so
// the last ends at 5200. Each box is 1 high and centred at -0.5, which puts its surface at y = 0.
std::string DrivingScene(const std::string& car, const Json& extra) {
  std::ifstream in(std::filesystem::path(FREERIDE_ASSETS_DIR) / "scenes" / "GamePlay.json");
  Json scene = Json::parse(in);
  // The rest of the scene's components point at objects left out.
  static const std::set<std::string> kept{"Vehicle", "Rigidbody", "BoxCollider", "WheelCollider",
                                          "WheelModel"};
  Json objects = Json::array();
  float groundFriction = 0.5f;
  std::function<void(Json&)> strip = [&](Json& o) {
    Json comps = Json::array();
    for (auto& c : o.value("components", Json::array()))
      if (kept.count(c["type"].get<std::string>())) comps.push_back(c);
    o["components"] = comps;
    for (auto& child : o["children"]) strip(child);
    // The loop's o["children"] inserts a null where the key was missing; this takes it out again.
    if (o.contains("children") && o["children"].is_null()) o.erase("children");
  };
  for (auto& o : scene["objects"]) {
    const std::string name = o["name"];
    if (name != "Ground" && name != car && name != "WheelSets") continue;
    if (name == car) o["active"] = true;
    // Read before strip, which may drop components and shift the indexes.
    if (name == "Ground") groundFriction = o["components"][0].value("friction", groundFriction);
    strip(o);
    objects.push_back(o);
  }
  // A long straight beyond the map, for top speeds and stopping distances, with the ground's surface.
  for (int i = 0; i < 10; ++i)
    objects.push_back({{"name", "Straight"},
                       {"position", {0, 0, 200 + 500 * i}},
                       {"components",
                        {{{"type", "BoxCollider"},
                          {"center", {0, -0.5, 250}},
                          {"size", {60, 1, 500}},
                          {"friction", groundFriction}}}}});
  for (auto& o : extra) objects.push_back(o);
  return Json{{"objects", objects}}.dump();
}

// Component types must be registered beforehand, and `car` must name an object in the scene that
// has a Vehicle.
Vehicle* LoadDrivenCar(World& world, const std::string& car, const Json& extra) {
  world.LoadSceneFromJson("GamePlay", DrivingScene(car, extra), "GamePlay.json");
  Vehicle* v = world.Find(car)->GetComponent<Vehicle>();
  VehicleSceneManager::Instance()->SetActivePlayerVehicle(v);
  VehicleSceneManager::Instance()->SetPlayerInControl(true);
  return v;
}

}  // namespace freeride::test
