// Script commands of the driving game: keys as the window delivers them, and where the character and
// the cars are.
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/session.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/packages/character/character_controller.h"
#include "platform/packages/vehicle/wheel_collider.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/window/pointer_input.h"

namespace freeride {
namespace {

// How far below a wheel's lowest point the ground may be for the wheel to count as on it (the
// suspension's travel and a little more).
constexpr float kWheelReach = 0.3f;
// The same for any other object's lowest point.
constexpr float kFootReach = 0.1f;

bool StandsOnSomething(GameObject& obj) {
  if (auto* body = obj.GetComponent<CharacterController>()) return body->isGrounded();
  auto& physics = World::Get().System<PhysicsWorld>();
  RaycastHit hit;
  auto wheels = obj.GetComponentsInChildren<WheelCollider>();
  if (!wheels.empty()) {
    // A car stands when a wheel touches ground under it, along the car's own down: on its roof, none do.
    for (auto* w : wheels) {
      Vector3 down = -w->transform()->up();
      if (physics.CapsuleCast(w->transform()->position(), w->transform()->position(), 0.05f, down, hit,
                              w->radius + kWheelReach, Physics::DefaultRaycastLayers, &obj))
        return true;
    }
    return false;
  }
  // Anything else stands on its lowest point: the bottom of its box, or its origin.
  Vector3 foot = obj.transform()->position();
  if (auto* box = obj.GetComponent<BoxCollider>(); box && !box->isTrigger)
    foot = obj.transform()->TransformPoint(box->center.value() - Vector3::up() * (box->size->y / 2));
  Vector3 from = foot + Vector3::up() * 0.5f;
  return physics.CapsuleCast(from, from, 0.05f, Vector3::down(), hit, 0.5f + kFootReach,
                             Physics::DefaultRaycastLayers, &obj);
}

}  // namespace

void Session::AddControlCommands() {
  commands_["key"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 3 || (l.tokens[2] != "down" && l.tokens[2] != "up"))
      throw ScriptError(l.number, "key NAME down|up");
    if (l.tokens[1].empty() || l.tokens[1].size() > 32)
      throw ScriptError(l.number, "a key is named as the window names it: W, Space, \"Left Shift\"");
    FeedKey(*world_, l.tokens[1], l.tokens[2] == "down");
  };
  expectations_["near"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 5) throw ScriptError(l.number, "expect near NAME NAME METRES");
    const std::string& token = l.tokens[4];
    float metres = -1;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), metres);
    if (ec != std::errc() || end != token.data() + token.size() || !(metres >= 0) || !std::isfinite(metres))
      throw ScriptError(l.number, "'" + token + "' is not a distance in metres");
    Vector3 a = Object(l, l.tokens[2]).transform()->position();
    Vector3 b = Object(l, l.tokens[3]).transform()->position();
    float d = Vector3::Distance(a, b);
    if (d > metres)
      throw ExpectationFailed(l.number, fmt::format("expected {} within {} m of {}, found {} m", l.tokens[2],
                                                    metres, l.tokens[3], d));
  };
  expectations_["grounded"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 3) throw ScriptError(l.number, "expect grounded NAME");
    GameObject& obj = Object(l, l.tokens[2]);
    if (!obj.activeInHierarchy())
      throw ExpectationFailed(l.number,
                              fmt::format("expected {} on the ground, found it inactive", obj.name()));
    if (!StandsOnSomething(obj))
      throw ExpectationFailed(l.number,
                              fmt::format("expected {} on the ground, found it in the air", obj.name()));
  };
}

}  // namespace freeride
