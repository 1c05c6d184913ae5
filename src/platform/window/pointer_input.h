// A pointer (the mouse, or a finger) reaching the game: the UI first (an open ad's overlay, then the
// EventSystem), and the Input state that game code reads. Window pixels as SDL reports them, origin top
// left; Input's screen positions are window pixels from the bottom left, as the main camera's screen.
// Keys and a game controller's buttons and sticks reach it the same way: an open ad first, then Input.
#pragma once

#include <string_view>

#include "platform/engine/world.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/canvas_mapping.h"

namespace freeride {

// Returns whether the UI took the event. Pointer id kMousePointerId is the mouse; others are fingers.
bool FeedPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX,
                 float windowY, int pointerId);

// A key pressed or released, by SDL name. The game behind an ad or the home screen sees no presses:
// there Escape (the phone's back key) belongs to the open ad, and a press is not kept for later.
// Releases always pass, so no key stays held across the return.
void FeedKey(World& world, std::string_view name, bool down);

// A game controller's button (its back button is the back key) and axis, by SDL name, on the same terms:
// behind an ad or the home screen a stick or trigger only comes back toward rest, so nothing drives.
void FeedPadButton(World& world, std::string_view name, bool down);
void FeedPadAxis(World& world, std::string_view name, float value);

}  // namespace freeride
