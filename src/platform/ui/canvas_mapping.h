// Where the UI canvas lies in a window: its 1920x1080 reference rectangle scaled uniformly to fit the
// window and centred, so the layout keeps its aspect on any screen. Drawing and pointer hit tests use the
// same mapping, so a click lands on what is drawn under it. Where the window is wider or taller than
// 16:9 the canvas reaches past the reference on the long sides; the UI anchors its elements to the edges
// of the window's safe area (docs/ui.md), which Area() gives in canvas units.
#pragma once

#include <algorithm>

#include "platform/device/screen.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"

namespace freeride {

struct CanvasMapping {
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  float scale = 1;                 // window pixels per canvas unit
  float offsetX = 0, offsetY = 0;  // the canvas's bottom-left corner, window pixels from the bottom left
  int windowWidth = 1920, windowHeight = 1080;
  SafeInsets insets;  // window pixels

  static CanvasMapping Fit(int width, int height, SafeInsets insets = {}) {
    CanvasMapping m;
    m.insets = insets;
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

  // The whole window in canvas units.
  Rect Window() const {
    return {-offsetX / scale, -offsetY / scale, windowWidth / scale, windowHeight / scale};
  }
  // The window less its safe insets, in canvas units; never narrower than nothing.
  Rect Area() const {
    Rect w = Window();
    float l = insets.left / scale, r = insets.right / scale, t = insets.top / scale,
          b = insets.bottom / scale;
    return {w.x + l, w.y + b, std::max(w.width - l - r, 0.f), std::max(w.height - b - t, 0.f)};
  }
};

}  // namespace freeride
