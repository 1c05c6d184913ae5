// Writes UI shapes and text into a draw list. Everything comes in canvas units and leaves in window
// pixels through the canvas mapping. Shapes are convex polygons with a one-pixel anti-aliased fringe;
// fills cut them with half-planes (a radial fill in wedges of at most a quarter turn, each convex).
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/ui_draw_list.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/image.h"
#include "platform/ui/overlay_painter.h"

namespace freeride {

uint32_t PackColor(Color c);

// The part of a convex polygon where n·p <= d.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& polygon, Vector2 n, float d);

class UiGeometry : public OverlayPainter {
 public:
  UiGeometry(const CanvasMapping& mapping, UiDrawList& out) : mapping_(mapping), out_(out) {}

  // A convex polygon, counter-clockwise, in canvas units.
  void Convex(const std::vector<Vector2>& points, Color c);
  // An image's shape in its rectangle, cut to its fill.
  void Shape(const Rect& r, ImageShape shape, float cornerRadius, Color c,
             FillMethod method = FillMethod::Horizontal, float fill = 1);
  void Text(const Rect& r, std::string_view text, float size, Color c, TextAnchor anchor, bool bold);

  std::vector<Vector2> RectPoints(const Rect& r) const;
  std::vector<Vector2> RoundedRectPoints(const Rect& r, float radius) const;
  std::vector<Vector2> CirclePoints(Vector2 centre, float radius) const;

  Rect screen() const override { return mapping_.Window(); }
  Rect safeArea() const override { return mapping_.Area(); }
  void Box(const Rect& r, Color c, float cornerRadius = 0) override;
  void Disc(Vector2 centre, float radius, Color c) override;
  void Label(const Rect& r, std::string_view text, float size, Color c,
             TextAnchor anchor = TextAnchor::MiddleCenter, bool bold = false) override;

 private:
  int Segments(float radius, float turn) const;  // enough for a smooth arc of `turn` radians
  // The indices from `first` on are drawn with `texture`: the last command grows when it can.
  void Extend(int texture, uint32_t first);

  const CanvasMapping& mapping_;
  UiDrawList& out_;
  std::vector<Vector2> scratchPoints_, scratchNormals_;  // kept between shapes, so no allocation
  std::vector<GlyphQuad> scratchQuads_;
};

}  // namespace freeride
