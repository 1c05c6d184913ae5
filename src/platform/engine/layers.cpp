/*
 * Translates layer names to numbers and back by scanning one small constant table, so both
 * directions always agree.
 */
#include "platform/engine/layers.h"

#include <array>
#include <utility>

namespace freeride::Layers {
namespace {
// Numbers 3, 6 and 7 have no entry. A layer that also has a constant in layers.h must keep the
// same number here.
constexpr std::array<std::pair<int, std::string_view>, 9> kLayers{{{0, "Default"},
                                                                   {1, "TransparentFX"},
                                                                   {2, "Ignore Raycast"},
                                                                   {4, "Water"},
                                                                   {5, "UI"},
                                                                   {8, "Door"},
                                                                   {9, "Player"},
                                                                   {10, "Vehicle"},
                                                                   {11, "Ground"}}};
}

// The match is exact, case included: "Ground" gives 11, "ground" gives -1.
int NameToLayer(std::string_view name) {
  for (auto& [layer, n] : kLayers)
    if (n == name) return layer;
  return -1;
}

// The view points at a string literal, so it never expires.
std::string_view LayerToName(int layer) {
  for (auto& [l, n] : kLayers)
    if (l == layer) return n;
  return "";
}

}  // namespace freeride::Layers
