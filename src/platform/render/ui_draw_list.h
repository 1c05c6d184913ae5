// The UI canvas as geometry: every active canvas of a World (images, shapes, text, button tints,
// sliders), then the World's overlays (ui/overlay_painter.h: the ad SDKs' banners and full-screen ads)
// on top, as vertices in window pixels for the renderer to draw with two textures. And the pointers' way
// in: window pixels to canvas units, first to the overlays, then to the World's event system.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/world.h"
#include "platform/render/ui_font.h"
#include "platform/ui/canvas_mapping.h"

namespace freeride {

struct UiVertex {
  float x, y;  // window pixels, origin bottom left
  float u, v;
  uint32_t rgba;  // R in the low byte; straight (not premultiplied) alpha
};

// Texture 0 is plain white, 1 the font atlas (alpha only: coverage times the vertex colour).
struct UiDrawCmd {
  int texture;
  uint32_t firstIndex, indexCount;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  std::vector<UiDrawCmd> commands;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

// `realtimeNow` is the World's real-time clock (TimeState::realtime), which the overlays paint at (an
// ad's countdown). Building changes no game state: an overlay may only note that it was drawn (a
// full-screen ad counts down in the frames after those it was drawn in). `world` may be null (an empty
// list).
void BuildUiDrawList(World* world, const CanvasMapping& mapping, double realtimeNow, UiDrawList& out);

enum class UiPointerEvent { Move, Down, Up };

// A pointer event in window pixels as SDL gives them (origin top left). An overlay that covers the screen
// (an open full-screen ad) takes every event (its close button); otherwise presses and releases go to
// the overlays first (banner views), then the World's event system gets it (hover, press, click, slider
// drag). True when an overlay or the UI took it, so the caller keeps it from the game world.
bool UiPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX, float windowY,
               int pointerId);

}  // namespace freeride
