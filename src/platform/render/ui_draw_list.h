// The UI canvas as triangles for the GPU: every active canvas of a World, then the ad overlays on top.
// A stand-in until the UI's own builder lands: plain rectangles for active images, and pointer events
// straight to the EventSystem.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/world.h"
#include "platform/render/canvas_mapping.h"

namespace freeride {

struct UiVertex {
  float x, y, u, v;  // window pixels, origin bottom left
  uint32_t rgba;     // R in the low byte
};
struct UiDrawCmd {
  int texture;  // 0 plain white, 1 the font atlas (alpha only)
  uint32_t firstIndex, indexCount;
};
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCmd> commands;
};

struct FontAtlas {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  uint64_t version = 0;
};
const FontAtlas& UiFontAtlas();

void BuildUiDrawList(World* world, const CanvasMapping& mapping, double realtimeNow, UiDrawList& out);

enum class UiPointerEvent { Move, Down, Up };
// A pointer in window pixels as SDL reports them (origin top left); true when the UI took it.
bool UiPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX, float windowY,
               int pointerId);

}  // namespace freeride
