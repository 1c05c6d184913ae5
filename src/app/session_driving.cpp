// Script expectations about driving: the speedometer and the steering of the player's car.
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/session.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

namespace {

// OP NUMBER of an expectation about the car, as `expect speed` and `expect steer` take them.
struct Comparison {
  std::string op;
  float value = 0;
  bool Holds(float is) const {
    return op == "<" ? is < value : op == "<=" ? is <= value : op == ">" ? is > value : is >= value;
  }
};

Comparison ReadComparison(const ScriptLine& l, const char* usage) {
  if (l.tokens.size() != 4) throw ScriptError(l.number, usage);
  Comparison c{l.tokens[2]};
  if (c.op != "<" && c.op != "<=" && c.op != ">" && c.op != ">=")
    throw ScriptError(l.number, fmt::format("'{}' is not one of < <= > >=", c.op));
  const std::string& token = l.tokens[3];
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), c.value);
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(c.value))
    throw ScriptError(l.number, "'" + token + "' is not a number");
  return c;
}

}  // namespace

void Session::AddDrivingCommands() {
  auto car = [this]() -> Vehicle* {
    auto* manager = world_->FindSystem<VehicleSceneManager>();
    return manager ? manager->activePlayerVehicle() : nullptr;
  };
  // expect speed OP KMH: the active player vehicle's speedometer (its speed either way) against KMH.
  expectations_["speed"] = [car](const ScriptLine& l) {
    const Comparison c = ReadComparison(l, "expect speed < | <= | > | >= KMH");
    Vehicle* v = car();
    if (!v)
      throw ExpectationFailed(
          l.number, fmt::format("expected speed {} {} km/h, found no player vehicle", c.op, l.tokens[3]));
    const float kmh = std::abs(v->speed()) * 3.6f;
    if (!c.Holds(kmh))
      throw ExpectationFailed(
          l.number, fmt::format("expected speed {} {} km/h, found {:.1f} km/h", c.op, l.tokens[3], kmh));
  };
  // expect steer OP DEGREES: the front wheels' angle of the active player vehicle, right positive.
  expectations_["steer"] = [car](const ScriptLine& l) {
    const Comparison c = ReadComparison(l, "expect steer < | <= | > | >= DEGREES");
    Vehicle* v = car();
    if (!v)
      throw ExpectationFailed(
          l.number,
          fmt::format("expected steering {} {} degrees, found no player vehicle", c.op, l.tokens[3]));
    if (!c.Holds(v->steerAngle()))
      throw ExpectationFailed(l.number, fmt::format("expected steering {} {} degrees, found {:.1f}", c.op,
                                                    l.tokens[3], v->steerAngle()));
  };
}

}  // namespace freeride
