// The gameplay scene cut down to driving: the ground, one car as authored and a long straight, with only the
// components the physics needs, so tests drive the real cars on the real physics.
#pragma once

#include <string>

#include "platform/engine/type_table.h"

namespace freeride {
class Vehicle;
class World;
}  // namespace freeride

namespace freeride::test {

// The scene's JSON: the ground, `car` (switched on), the wheel sets and, 200 m ahead of the start, a
// straight of 5 km; `extra` objects (walls, ramps) are added as given.
std::string DrivingScene(const std::string& car, const Json& extra = Json::array());

// Loads that scene into `world` and puts the player at `car`'s wheel; the car faces +Z at (4, 0, 6).
Vehicle* LoadDrivenCar(World& world, const std::string& car, const Json& extra = Json::array());

}  // namespace freeride::test
