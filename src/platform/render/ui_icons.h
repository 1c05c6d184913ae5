// The built-in sprites: small vector icons drawn in an image's colour, centred in its rectangle (as a
// square as large as its shorter side). Names: video_icon, Lock, star_full, star_empty, TouchPointer,
// reposition, adbreak_logo_a, adbreak_logo_b, pause, car, tyre, shirt, garage, check, arrow_up,
// arrow_down, arrow_left, arrow_right.
#pragma once

#include <string_view>

#include "platform/render/ui_geometry.h"

namespace freeride {

// False (nothing drawn) when `sprite` names no built-in icon.
bool PaintIcon(UiGeometry& g, std::string_view sprite, const Rect& r, Color c);

}  // namespace freeride
