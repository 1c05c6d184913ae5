/*
 * Loads a tint block from JSON, handing each value to the loader of its type and checking the
 * range of the two numbers. The work is done on a copy that replaces the target only after the
 * last key has passed, so a failed load leaves the target as it was.
 */
#include "platform/ui/color_block.h"

#include <cmath>

namespace freeride {

void FieldTraits<ColorBlock>::Load(ColorBlock& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected an object of tint colours");
  ColorBlock block = out;
  for (auto& [key, value] : j.items()) {
    try {
      if (key == "normalColor") {
        FieldTraits<Color>::Load(block.normalColor, value, ctx);
      } else if (key == "highlightedColor") {
        FieldTraits<Color>::Load(block.highlightedColor, value, ctx);
      } else if (key == "pressedColor") {
        FieldTraits<Color>::Load(block.pressedColor, value, ctx);
      } else if (key == "selectedColor") {
        FieldTraits<Color>::Load(block.selectedColor, value, ctx);
      } else if (key == "disabledColor") {
        FieldTraits<Color>::Load(block.disabledColor, value, ctx);
      } else if (key == "colorMultiplier") {
        FieldTraits<float>::Load(block.colorMultiplier, value, ctx);
        // Written as a negation so that NaN, which fails both comparisons, is refused as well.
        if (!(block.colorMultiplier >= 1 && block.colorMultiplier <= 5)) throw LoadError("expected 1 to 5");
      } else if (key == "fadeDuration") {
        FieldTraits<float>::Load(block.fadeDuration, value, ctx);
        // Infinity passes the first test, hence the second.
        if (!(block.fadeDuration >= 0) || !std::isfinite(block.fadeDuration))
          throw LoadError("expected a duration of 0 or more seconds");
      } else {
        throw LoadError("unknown key");
      }
    } catch (const LoadError& e) {
      // The key goes in front of the message, so a nested failure still tells which entry was
      // wrong.
      throw LoadError(key + ": " + e.what());
    }
  }
  out = block;
}

}  // namespace freeride
