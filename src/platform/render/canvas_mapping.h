// Where the UI canvas lies in a window: its 1920x1080 reference rectangle scaled uniformly to fit the
// window and centred, so the layout keeps its aspect on any screen. Drawing and pointer hit tests use the
// same mapping, so a click lands on what is drawn under it.
#pragma once

#include <algorithm>

#include "platform/engine/math.h"

namespace freeride {

struct CanvasMapping {
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  float scale = 1;                 // window pixels per canvas unit
  float offsetX = 0, offsetY = 0;  // the canvas's bottom-left corner, window pixels from the bottom left
  int windowWidth = 1920, windowHeight = 1080;

  static CanvasMapping Fit(int width, int height) {
    CanvasMapping m;
    m.windowWidth = std::max(width, 1);
    m.windowHeight = std::max(height, 1);
    m.scale = std::min(m.windowWidth / kReferenceWidth, m.windowHeight / kReferenceHeight);
    m.offsetX = (m.windowWidth - kReferenceWidth * m.scale) / 2;
    m.offsetY = (m.windowHeight - kReferenceHeight * m.scale) / 2;
    return m;
  }

  // A window pixel as SDL reports it (origin top left) to canvas units (origin bottom left).
  Vector2 WindowToCanvas(float x, float y) const {
    return {(x - offsetX) / scale, (windowHeight - y - offsetY) / scale};
  }
  // A canvas point to window pixels, origin bottom left (as GL's viewport counts).
  Vector2 CanvasToWindow(Vector2 p) const { return {offsetX + p.x * scale, offsetY + p.y * scale}; }
};

}  // namespace freeride
