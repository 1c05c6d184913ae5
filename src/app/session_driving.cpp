// Script expectations about driving: the speedometer of the player's car.
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/session.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

void Session::AddDrivingCommands() {
  // expect speed OP KMH: the active player vehicle's speedometer (its speed either way) against KMH.
  expectations_["speed"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 4) throw ScriptError(l.number, "expect speed < | <= | > | >= KMH");
    const std::string& op = l.tokens[2];
    if (op != "<" && op != "<=" && op != ">" && op != ">=")
      throw ScriptError(l.number, fmt::format("'{}' is not one of < <= > >=", op));
    const std::string& token = l.tokens[3];
    float want = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), want);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(want))
      throw ScriptError(l.number, "'" + token + "' is not a number");
    auto* manager = world_->FindSystem<VehicleSceneManager>();
    Vehicle* car = manager ? manager->activePlayerVehicle() : nullptr;
    if (!car)
      throw ExpectationFailed(l.number,
                              fmt::format("expected speed {} {} km/h, found no player vehicle", op, token));
    const float kmh = std::abs(car->speed()) * 3.6f;
    const bool holds = op == "<"    ? kmh < want
                       : op == "<=" ? kmh <= want
                       : op == ">"  ? kmh > want
                                    : kmh >= want;
    if (!holds)
      throw ExpectationFailed(l.number,
                              fmt::format("expected speed {} {} km/h, found {:.1f} km/h", op, token, kmh));
  };
}

}  // namespace freeride
