// The game's sprites (the locked items' badges, the ad-break logos, the menu's pictures): small vector
// icons drawn in an image's colour, centred in its rectangle (as a square as large as its shorter side).
// The UI's drawing asks for them by an Image's sprite name and draws a plain shape for any other name. Names:
// video_icon, Lock, star_full, star_empty, TouchPointer, reposition, adbreak_logo_a, adbreak_logo_b, pause,
// car, tyre, tyre_stock, tyre_sport, tyre_offroad, tyre_drift, shirt, garage, check, arrow_up, arrow_down,
// arrow_left, arrow_right.
#pragma once

#include <string_view>

#include "platform/render/ui_geometry.h"

namespace freeride {

// False (nothing drawn) when `sprite` names no icon of the game. A few convex shapes each: cheap.
bool PaintIcon(UiGeometry& g, std::string_view sprite, const Rect& r, Color c);

}  // namespace freeride
