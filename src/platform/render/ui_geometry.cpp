/*
 * Turns canvas-space rectangles, discs and text into indexed triangles in a UiDrawList. Shapes are
 * first outlined as convex point lists, cut by half-planes when partly filled, then sent through
 * Convex, which maps them to window pixels and adds the soft edge. Text is laid out in canvas
 * units, but its glyphs are placed at window size. Both paths append vertices, then indices, then
 * call Extend, so the commands keep the order of the calls.
 */
#include "platform/render/ui_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace freeride {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Dot(Vector2 a, Vector2 b) {
  return a.x * b.x + a.y * b.y;
}

// A vector too short to have a direction gives zero, which avoids dividing by zero.
Vector2 Normalized(Vector2 v) {
  float len = std::sqrt(Dot(v, v));
  return len > 1e-6f ? v * (1 / len) : Vector2{0, 0};
}

uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255));
}

}  // namespace

// Alpha is widened before the shift, since 255 << 24 does not fit a signed 32-bit int. {1, 0.5, 0,
// 1} packs to 0xFF0080FF.
uint32_t PackColor(Color c) {
  return Channel(c.r) | Channel(c.g) << 8 | Channel(c.b) << 16 | static_cast<uint32_t>(Channel(c.a)) << 24;
}

// Walks the edges, keeping points inside or on the line and adding one where an edge crosses it. A
// square from 0 to 10 cut with n = (1, 0) and d = 4 has da = -4 and db = 6 on its bottom edge, so
// the new point lies 0.4 of the way along, at x = 4. The result keeps the winding; it may be empty
// or repeat a point, and Convex handles both.
std::vector<Vector2> ClipHalfPlane(const std::vector<Vector2>& polygon, Vector2 n, float d) {
  std::vector<Vector2> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    Vector2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    float da = Dot(n, a) - d, db = Dot(n, b) - d;
    if (da <= 0) out.push_back(a);
    if ((da < 0) != (db < 0) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// Must run after the indices are written, since it counts from `first` to the end. Box, box,
// label, box gives three commands: the first two boxes share one, and the label splits off the
// last.
void UiGeometry::Extend(int texture, uint32_t first) {
  auto count = static_cast<uint32_t>(out_.indices.size()) - first;
  if (!out_.commands.empty() && out_.commands.back().texture == texture &&
      out_.commands.back().firstIndex + out_.commands.back().indexCount == first) {
    out_.commands.back().indexCount += count;
  } else {
    out_.commands.push_back({texture, first, count});
  }
}

// The inside is a fan from the first point, which is why the outline must be convex. Fewer than
// three distinct points, almost no area or zero alpha adds nothing.
void UiGeometry::Convex(const std::vector<Vector2>& points, Color c) {
  // Window pixels, without repeated points (their edges have no direction).
  std::vector<Vector2>& p = scratchPoints_;
  p.clear();
  for (Vector2 q : points) {
    Vector2 w = mapping_.CanvasToWindow(q);
    if (p.empty() || std::abs(w.x - p.back().x) + std::abs(w.y - p.back().y) > 1e-3f) p.push_back(w);
  }
  while (p.size() > 1 && std::abs(p.front().x - p.back().x) + std::abs(p.front().y - p.back().y) <= 1e-3f)
    p.pop_back();
  if (p.size() < 3 || c.a <= 0) return;
  size_t n = p.size();
  float area = 0;
  // Twice the signed area: negative means clockwise, and the points are then reversed so that the
  // edge normals face outwards.
  for (size_t i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  if (std::abs(area) < 1e-4f) return;
  if (area < 0) std::reverse(p.begin(), p.end());
  // The outer colour keeps its RGB and drops only the alpha: with straight alpha, fading towards
  // black would darken the edge.
  uint32_t inner = PackColor(c), outer = PackColor({c.r, c.g, c.b, 0});
  auto base = static_cast<uint32_t>(out_.vertices.size());
  // Edge normals point outwards for a counter-clockwise polygon. The fringe runs from the outline to a
  // pixel outside it along the corner's mean normal, lengthened so it keeps its width at the corner;
  // pieces that share an edge (wedges, arcs) overlap there rather than leave a seam.
  std::vector<Vector2>& normals = scratchNormals_;
  normals.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Vector2 e = p[(i + 1) % n] - p[i];
    normals[i] = Normalized({e.y, -e.x});
  }
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = normals[(i + n - 1) % n], b = normals[i];
    Vector2 m = Normalized(a + b);
    float cosHalf = Dot(m, b);
    // At a square corner cosHalf is 0.707, so the offset is 1.414 pixels along the diagonal, one
    // pixel clear of both edges. The floor of 0.25 keeps a sharp corner's spike to 4 pixels.
    m = m * (1 / std::max(cosHalf, 0.25f));
    Vector2 outp = p[i] + m;
    out_.vertices.push_back({p[i].x, p[i].y, 0, 0, inner});
    out_.vertices.push_back({outp.x, outp.y, 0, 0, outer});
  }
  auto first = static_cast<uint32_t>(out_.indices.size());
  // Outline points sit at even offsets from `base` and their fringe partners at the odd ones after
  // them, so the fan steps by two.
  for (uint32_t i = 1; i + 1 < n; ++i)
    out_.indices.insert(out_.indices.end(), {base, base + 2 * i, base + 2 * (i + 1)});
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = (i + 1) % n;
    uint32_t a = base + 2 * i, b = base + 2 * j;
    out_.indices.insert(out_.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  Extend(0, first);
}

int UiGeometry::Segments(float radius, float turn) const {
  float px = radius * mapping_.scale;
  // About one segment per five pixels of arc (the fringe smooths the rest), within sensible bounds.
  return std::clamp(static_cast<int>(std::ceil(px * turn / 5)), 2, 64);
}

std::vector<Vector2> UiGeometry::RectPoints(const Rect& r) const {
  return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
}

// The radius is limited to half the shorter side, where neighbouring arcs meet. The size must not
// be negative, or the clamp's bounds would cross; Shape turns such rectangles away first.
std::vector<Vector2> UiGeometry::RoundedRectPoints(const Rect& r, float radius) const {
  radius = std::clamp(radius, 0.f, std::min(r.width, r.height) / 2);
  if (radius * mapping_.scale < 0.5f) return RectPoints(r);
  int segs = Segments(radius, kPi / 2);
  std::vector<Vector2> pts;
  const Vector2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                              {r.x + r.width - radius, r.y + r.height - radius},
                              {r.x + radius, r.y + r.height - radius},
                              {r.x + radius, r.y + radius}};
  // Anticlockwise from the bottom right, where corner 0 sweeps from -90 to 0 degrees. The straight
  // sides come from joining one arc's end to the next one's start.
  for (int corner = 0; corner < 4; ++corner) {
    float start = -kPi / 2 + corner * kPi / 2;
    for (int i = 0; i <= segs; ++i) {
      float a = start + (kPi / 2) * i / segs;
      pts.push_back({centres[corner].x + std::cos(a) * radius, centres[corner].y + std::sin(a) * radius});
    }
  }
  return pts;
}

std::vector<Vector2> UiGeometry::CirclePoints(Vector2 centre, float radius) const {
  int segs = Segments(radius, 2 * kPi);
  segs = std::max(segs, 12);
  std::vector<Vector2> pts;
  for (int i = 0; i < segs; ++i) {
    float a = 2 * kPi * i / segs;
    pts.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
  }
  return pts;
}

// Linear fills are measured across the rectangle, not the shape: a circle in a 200 by 100
// rectangle spans x 50 to 150, so a horizontal fill shows nothing until it passes 0.25.
void UiGeometry::Shape(const Rect& r, ImageShape shape, float cornerRadius, Color c, FillMethod method,
                       float fill) {
  fill = Mathf::Clamp01(fill);
  if (fill <= 0 || r.width <= 0 || r.height <= 0) return;
  std::vector<Vector2> pts;
  switch (shape) {
    case ImageShape::Rect:
      pts = RectPoints(r);
      break;
    case ImageShape::RoundedRect:
      pts = RoundedRectPoints(r, cornerRadius);
      break;
    case ImageShape::Circle:
      pts = CirclePoints(r.center(), std::min(r.width, r.height) / 2);
      break;
  }
  if (fill >= 1) return Convex(pts, c);
  switch (method) {
    case FillMethod::Horizontal:
      return Convex(ClipHalfPlane(pts, {1, 0}, r.x + r.width * fill), c);
    case FillMethod::Vertical:
      return Convex(ClipHalfPlane(pts, {0, 1}, r.y + r.height * fill), c);
    case FillMethod::Radial360: {
      // Clockwise from twelve o'clock, a wedge of at most a quarter turn at a time.
      Vector2 o = r.center();
      float end = 2 * kPi * fill;
      // Two half-planes cannot bound a wedge of more than half a turn, hence the steps. A fill of
      // 0.6 ends at 216 degrees and gives wedges of 90, 90 and 36.
      for (float a0 = 0; a0 < end; a0 += kPi / 2) {
        float a1 = std::min(a0 + kPi / 2, end);
        Vector2 d0{std::sin(a0), std::cos(a0)}, d1{std::sin(a1), std::cos(a1)};
        // Clockwise of d0: cross(d0, p - o) <= 0; anticlockwise of d1: cross(d1, p - o) >= 0.
        Vector2 n0{-d0.y, d0.x}, n1{d1.y, -d1.x};
        auto wedge = ClipHalfPlane(pts, n0, Dot(n0, o));
        wedge = ClipHalfPlane(wedge, n1, Dot(n1, o));
        Convex(wedge, c);
      }
      return;
    }
  }
}

// Lines wrap to the rectangle's width (not at all when it is 0) but are not clipped, so a tall
// block runs past the edges.
void UiGeometry::Text(const Rect& r, std::string_view text, float size, Color c, TextAnchor anchor,
                      bool bold) {
  if (text.empty() || size <= 0 || c.a <= 0) return;
  auto lines = UiLayoutLines(text, size, bold, r.width);
  if (lines.empty()) return;
  FontMetrics fm = UiFontMetrics(size, bold);
  float block = (lines.size() - 1) * fm.lineHeight + fm.ascent + fm.descent;
  int a = static_cast<int>(anchor);
  int column = a % 3, row = a / 3;  // TextAnchor runs Upper/Middle/Lower by Left/Center/Right
  // With y 0, height 100 and a block of 40, the text starts at 100, 70 or 40 for upper, middle and
  // lower.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + block) / 2 : r.y + block;
  uint32_t rgba = PackColor(c);
  for (size_t i = 0; i < lines.size(); ++i) {
    float baseline = top - fm.ascent - i * fm.lineHeight;
    float x = column == 0   ? r.x
              : column == 1 ? r.x + (r.width - lines[i].width) / 2
                            : r.x + r.width - lines[i].width;
    // Glyphs are placed in window pixels from a pen on a whole pixel, which keeps them sharp.
    Vector2 pen = mapping_.CanvasToWindow({x, baseline});
    std::vector<GlyphQuad>& quads = scratchQuads_;
    quads.clear();
    UiLineQuads(lines[i].text, size * mapping_.scale, bold, std::round(pen.x), std::round(pen.y), quads);
    for (auto& q : quads) {
      auto base = static_cast<uint32_t>(out_.vertices.size());
      auto first = static_cast<uint32_t>(out_.indices.size());
      // v grows downwards while y grows upwards, so the bottom corners take v1.
      out_.vertices.insert(out_.vertices.end(), {{q.x0, q.y0, q.u0, q.v1, rgba},
                                                 {q.x1, q.y0, q.u1, q.v1, rgba},
                                                 {q.x1, q.y1, q.u1, q.v0, rgba},
                                                 {q.x0, q.y1, q.u0, q.v0, rgba}});
      out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      Extend(1, first);
    }
  }
}

void UiGeometry::Box(const Rect& r, Color c, float cornerRadius) {
  Shape(r, cornerRadius > 0 ? ImageShape::RoundedRect : ImageShape::Rect, cornerRadius, c);
}

void UiGeometry::Disc(Vector2 centre, float radius, Color c) {
  Convex(CirclePoints(centre, radius), c);
}

void UiGeometry::Label(const Rect& r, std::string_view text, float size, Color c, TextAnchor anchor,
                       bool bold) {
  Text(r, text, size, c, anchor, bold);
}

}  // namespace freeride
