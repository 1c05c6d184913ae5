// A pointer (the mouse, or a finger) reaching the game: the UI first (an open ad's overlay, then the
// EventSystem), and the Input state that game code reads. Window pixels as SDL reports them, origin top
// left; Input's screen positions are window pixels from the bottom left, as the main camera's screen.
#pragma once

#include "platform/engine/world.h"
#include "platform/render/canvas_mapping.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

// Returns whether the UI took the event. Pointer id kMousePointerId is the mouse; others are fingers.
bool FeedPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX,
                 float windowY, int pointerId);

}  // namespace freeride
