// Module.freerideState() and Module.freerideUiRect(name) for the browser tests: what the game shows now,
// read-only.
#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/engine/json_parse.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/ui/rect_transform.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* freeride_state() {
  using namespace freeride;
  static std::string text;
  Json state = Json::object();
  if (World* world = World::Current()) {
    state["scene"] = world->activeSceneName();
    state["frame"] = world->time().frameCount;
    auto* manager = world->FindSystem<VehicleSceneManager>();
    Vehicle* car = manager ? manager->activePlayerVehicle() : nullptr;
    state["driving"] = car != nullptr && manager->playerInControl();  // in the car, at its wheel
    state["speedKmh"] = car ? std::abs(car->speed()) * 3.6f : 0.f;
    if (GameObject* player = world->Find("Player", true)) {
      Vector3 p = player->transform()->position();
      state["player"] = {p.x, p.y, p.z};
    }
  }
  text = state.dump();
  return text.c_str();
}

// Where the active UI element NAME lies now, in canvas units (origin bottom left), after its anchor has
// placed it on this screen shape: {x, y, width, height}, or null when no such element is showing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* freeride_ui_rect(const char* name) {
  using namespace freeride;
  static std::string text;
  Json rect = nullptr;
  World* world = World::Current();
  GameObject* obj = world ? world->Find(name, false) : nullptr;
  if (auto* t = obj ? obj->GetComponent<RectTransform>() : nullptr) {
    Rect r = t->screenRect();
    rect = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
  }
  text = rect.dump();
  return text.c_str();
}
