// The project's layer table: scenes and code name layers; physics filters by them.
#pragma once

#include <string_view>

namespace freeride::Layers {

inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int Door = 8;
inline constexpr int Player = 9;
inline constexpr int Vehicle = 10;
inline constexpr int Ground = 11;

// -1 for a name that is not in the table.
int NameToLayer(std::string_view name);
std::string_view LayerToName(int layer);

}  // namespace freeride::Layers
