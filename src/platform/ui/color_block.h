// The tint colours a selectable shows in each of its states. A value type: read it, change a field and
// write the whole block back.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
  Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
  Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
  Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
  float colorMultiplier = 1;  // 1..5
  float fadeDuration = 0.1f;  // seconds, not negative

  static ColorBlock defaultColorBlock() { return {}; }
  bool operator==(const ColorBlock&) const = default;
};

// Authored as an object with any of the keys above; keys left out keep their defaults.
// {"normalColor": [1, 1, 1, 1], "selectedColor": "#00FF00", "colorMultiplier": 1, "fadeDuration": 0.1}
template <>
struct FieldTraits<ColorBlock> {
  static void Load(ColorBlock& out, const Json& j, LoadContext& ctx);
  static void Copy(ColorBlock& dst, const ColorBlock& src, const RefRemap&) { dst = src; }
};

}  // namespace freeride
