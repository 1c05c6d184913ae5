/*
 * Draws small pictures by name out of flat shapes. PaintIcon looks the name up in a table built on
 * first use, fits a square into the caller's rectangle and hands the painter it found an Icon,
 * which carries the target geometry, that square and the tint. Painters work in unit coordinates
 * with y growing upwards, and the Icon scales them on the way into UiGeometry. Later shapes cover
 * earlier ones, so the order of calls within a painter is part of the picture.
 */
#include "platform/render/art/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

namespace freeride {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// An icon drawn in the unit square [0,1]², mapped onto the square `box`.
struct Icon {
  // Held by reference, so an Icon must not outlive the geometry it draws into.
  UiGeometry& g;
  // Has to be square: positions scale by width and height separately but radii by width alone, so
  // in an oblong box an Arc would stretch while a Disc stayed round.
  Rect box;
  Color c;

  Vector2 P(float x, float y) const { return {box.x + x * box.width, box.y + y * box.height}; }
  Rect R(float x, float y, float w, float h) const {
    return {box.x + x * box.width, box.y + y * box.height, w * box.width, h * box.height};
  }
  // The outline goes to Convex as one piece, so a shape with a notch, such as the star or the
  // tick, has to be split into several calls.
  void Poly(std::initializer_list<Vector2> unit, Color col) const {
    std::vector<Vector2> pts;
    for (Vector2 p : unit) pts.push_back(P(p.x, p.y));
    g.Convex(pts, col);
  }
  void Poly(std::initializer_list<Vector2> unit) const { Poly(unit, c); }
  void Box(float x, float y, float w, float h, float radius = 0) const { Box(x, y, w, h, radius, c); }
  void Box(float x, float y, float w, float h, float radius, Color col) const {
    g.Box(R(x, y, w, h), col, radius * box.width);
  }
  void Disc(float x, float y, float r, Color col) const { g.Disc(P(x, y), r * box.width, col); }
  // A thick arc between two angles (anticlockwise from three o'clock), in convex quads.
  void Arc(float x, float y, float inner, float outer, float from, float to, Color col) const {
    // One quad per 11.25 degrees, but at least four: a full circle gets 32, while a 15 degree
    // tread block would get one and is raised to four.
    int segs = std::max(4, static_cast<int>(std::abs(to - from) / (kPi / 16)));
    for (int i = 0; i < segs; ++i) {
      // A quad's end angle comes from the same formula as the next one's start, so neighbours
      // share their edge exactly and leave no gap.
      float a0 = from + (to - from) * i / segs, a1 = from + (to - from) * (i + 1) / segs;
      Vector2 p[4] = {{x + std::cos(a0) * inner, y + std::sin(a0) * inner},
                      {x + std::cos(a0) * outer, y + std::sin(a0) * outer},
                      {x + std::cos(a1) * outer, y + std::sin(a1) * outer},
                      {x + std::cos(a1) * inner, y + std::sin(a1) * inner}};
      Poly({p[0], p[1], p[2], p[3]}, col);
    }
  }
  Color Shade(float k) const { return {c.r * k, c.g * k, c.b * k, c.a}; }
  // Moves each channel the share k of its way to white and keeps alpha: a red of 0.2 with k 0.65
  // becomes 0.2 + 0.8 * 0.65 = 0.72.
  Color Lighter(float k) const {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
  }
};

// A wheel at (x, y): the tyre from `rim` out to `outer`, a light rim and `spokes` spokes (none: a plain
// disc with a hub).
void Wheel(const Icon& i, float x, float y, float rim, float outer, int spokes) {
  i.Arc(x, y, rim, outer, 0, 2 * kPi, i.Shade(0.25f));
  i.Disc(x, y, rim, spokes ? i.Lighter(0.65f) : i.c);
  for (int k = 0; k < spokes; ++k) {
    // The first spoke points straight up. w is half a spoke's width, as the corners lie n to
    // either side of the centre line.
    const float a = kPi / 2 + k * 2 * kPi / static_cast<float>(spokes), w = 0.035f;
    const Vector2 d{std::cos(a), std::sin(a)}, n{-d.y * w, d.x * w};
    const Vector2 in{x + d.x * 0.06f, y + d.y * 0.06f}, out{x + d.x * rim * 0.92f, y + d.y * rim * 0.92f};
    i.Poly({{in.x - n.x, in.y - n.y},
            {out.x - n.x, out.y - n.y},
            {out.x + n.x, out.y + n.y},
            {in.x + n.x, in.y + n.y}},
           i.Shade(0.6f));
  }
  // Drawn last to cover the spokes' inner ends: their corners lie about 0.0695 from the centre,
  // just inside the 0.07 hub.
  i.Disc(x, y, spokes ? 0.07f : 0.1f, i.Shade(0.5f));
}

// Serves both star_full and star_empty, so only the caller's colour can tell the two apart.
void Star(const Icon& i) {
  // A five-pointed star: the inner pentagon and a triangle on each of its sides.
  Vector2 outer[5], inner[5];
  for (int k = 0; k < 5; ++k) {
    float a = kPi / 2 + k * 2 * kPi / 5;
    outer[k] = {0.5f + 0.5f * std::cos(a), 0.47f + 0.5f * std::sin(a)};
    // The inner corners lie 36 degrees on from the points, halfway to the next one.
    float b = a + kPi / 5;
    inner[k] = {0.5f + 0.2f * std::cos(b), 0.47f + 0.2f * std::sin(b)};
  }
  i.Poly({inner[0], inner[1], inner[2], inner[3], inner[4]});
  // Point k stands between inner corners k - 1 and k; adding 4 modulo 5 steps back one without
  // going negative, so k = 0 pairs with corner 4.
  for (int k = 0; k < 5; ++k) i.Poly({inner[k], inner[(k + 4) % 5], outer[k]});
}

// A thick arrow pointing up, turned by `quarterTurns` anticlockwise about the middle of the square.
void Arrow(const Icon& i, int quarterTurns) {
  auto turn = [&](Vector2 p) {
    // A quarter turn about (0.5, 0.5): the tip (0.5, 0.94) goes to (0.06, 0.5), which is why one
    // turn gives the left arrow and three the right.
    for (int k = 0; k < quarterTurns; ++k) p = {1 - p.y, p.x};
    return p;
  };
  i.Poly({turn({0.5f, 0.94f}), turn({0.08f, 0.5f}), turn({0.92f, 0.5f})});
  // The shaft runs up to 0.52, a little past the head's base at 0.5, so no seam shows between
  // them.
  i.Poly({turn({0.35f, 0.52f}), turn({0.35f, 0.08f}), turn({0.65f, 0.08f}), turn({0.65f, 0.52f})});
}

// The transparent comparator lets PaintIcon search with a string_view without building a string.
// Names must match exactly, including case.
const std::map<std::string, std::function<void(const Icon&)>, std::less<>>& Icons() {
  static const std::map<std::string, std::function<void(const Icon&)>, std::less<>> icons = {
      // The badges of locked items: a disc in the image's colour with a white picture.
      {"video_icon",
       [](const Icon& i) {
         i.Disc(0.5f, 0.5f, 0.5f, i.c);
         // White takes the tint's alpha, so the picture fades together with its disc.
         Color w{1, 1, 1, i.c.a};
         i.Box(0.18f, 0.32f, 0.4f, 0.36f, 0.06f, w);
         i.Poly({{0.56f, 0.5f}, {0.84f, 0.3f}, {0.84f, 0.7f}}, w);
       }},
      {"Lock",
       [](const Icon& i) {
         i.Disc(0.5f, 0.5f, 0.5f, i.c);
         Color w{1, 1, 1, i.c.a};
         i.Box(0.27f, 0.2f, 0.46f, 0.34f, 0.05f, w);
         // The shackle is a half ring centred on the body's top edge, 0.2 + 0.34 = 0.54.
         i.Arc(0.5f, 0.54f, 0.1f, 0.17f, 0, kPi, w);
         // The keyhole is painted in the disc's colour, so it looks like a hole through the white
         // body.
         i.Disc(0.5f, 0.36f, 0.05f, i.c);
       }},
      // No internet: the wireless waves struck through.
      {"no_connection",
       [](const Icon& i) {
         // Three quarter rings, from 45 to 135 degrees, around the dot at the bottom; each is 0.1
         // thick with a gap of 0.1 to the next.
         for (float r : {0.16f, 0.36f, 0.56f}) i.Arc(0.5f, 0.16f, r, r + 0.1f, kPi / 4, kPi * 3 / 4, i.c);
         i.Disc(0.5f, 0.16f, 0.08f, i.c);
         // The stroke with a dark rim, so it reads as cut through the waves.
         i.Poly({{0.06f, 0.16f}, {0.16f, 0.06f}, {0.94f, 0.84f}, {0.84f, 0.94f}}, i.Shade(0.2f));
         i.Poly({{0.1f, 0.16f}, {0.16f, 0.1f}, {0.9f, 0.84f}, {0.84f, 0.9f}});
       }},
      {"star_full", Star},
      {"star_empty", Star},
      {"TouchPointer", [](const Icon& i) { i.Arc(0.5f, 0.5f, 0.36f, 0.5f, 0, 2 * kPi, i.c); }},
      {"reposition",
       [](const Icon& i) {
         // Three quarters of a ring, from the top anticlockwise round to the right; the arrowhead
         // sits at its top end and points into the open quarter.
         i.Arc(0.5f, 0.5f, 0.26f, 0.38f, kPi / 2, 2 * kPi, i.c);
         i.Poly({{0.5f, 0.98f}, {0.5f, 0.64f}, {0.74f, 0.81f}});
       }},
      {"adbreak_logo_a",
       [](const Icon& i) {
         i.Disc(0.5f, 0.5f, 0.5f, i.c);
         i.g.Text(i.box, "AD", i.box.height * 0.42f, Color::white(), TextAnchor::MiddleCenter, true);
       }},
      {"adbreak_logo_b",
       [](const Icon& i) {
         i.Arc(0.5f, 0.5f, 0.42f, 0.5f, 0, 2 * kPi, i.c);
         i.g.Text(i.box, "AD", i.box.height * 0.42f, i.c, TextAnchor::MiddleCenter, true);
       }},
      {"pause",
       [](const Icon& i) {
         i.Box(0.22f, 0.18f, 0.2f, 0.64f, 0.04f);
         i.Box(0.58f, 0.18f, 0.2f, 0.64f, 0.04f);
       }},
      {"car",
       [](const Icon& i) {
         i.Box(0.02f, 0.26f, 0.96f, 0.26f, 0.08f);
         i.Poly({{0.22f, 0.5f}, {0.78f, 0.5f}, {0.66f, 0.74f}, {0.32f, 0.74f}});
         // The wheels are centred on the body's lower edge and come after it, so they overlap it
         // and also stick out below.
         i.Disc(0.26f, 0.26f, 0.12f, i.Shade(0.3f));
         i.Disc(0.74f, 0.26f, 0.12f, i.Shade(0.3f));
       }},
      {"tyre",
       [](const Icon& i) {
         i.Arc(0.5f, 0.5f, 0.3f, 0.48f, 0, 2 * kPi, i.Shade(0.25f));
         i.Disc(0.5f, 0.5f, 0.3f, i.c);
         i.Disc(0.5f, 0.5f, 0.1f, i.Shade(0.5f));
       }},
      // The tyre sets, told apart by their shape: stock a plain tall tyre, sport a thin one on a large
      // spoked rim, off-road a tall one with blocks of tread, drift a smoking one.
      {"tyre_stock", [](const Icon& i) { Wheel(i, 0.5f, 0.5f, 0.3f, 0.48f, 0); }},
      {"tyre_sport", [](const Icon& i) { Wheel(i, 0.5f, 0.5f, 0.37f, 0.48f, 5); }},
      {"tyre_offroad",
       [](const Icon& i) {
         for (int k = 0; k < 12; ++k) {
           // Each block fills 15 of its 30 degrees, leaving equal gaps between blocks.
           const float a0 = k * 2 * kPi / 12, a1 = a0 + 2 * kPi / 24;
           i.Arc(0.5f, 0.5f, 0.4f, 0.5f, a0, a1, i.Shade(0.25f));
         }
         // The tyre reaches 0.42 and covers the blocks' inner ends at 0.4, so only their outer
         // 0.08 shows as tread.
         Wheel(i, 0.5f, 0.5f, 0.22f, 0.42f, 0);
       }},
      {"tyre_drift",
       [](const Icon& i) {
         const Color smoke = i.Lighter(0.7f);
         // The smoke comes before the wheel, which then hides the parts that reach behind the
         // tyre.
         i.Disc(0.82f, 0.2f, 0.16f, smoke);
         i.Disc(0.66f, 0.12f, 0.12f, smoke);
         i.Disc(0.9f, 0.4f, 0.1f, smoke);
         Wheel(i, 0.42f, 0.56f, 0.24f, 0.4f, 3);
       }},
      {"shirt",
       [](const Icon& i) {
         i.Box(0.28f, 0.06f, 0.44f, 0.7f, 0.04f);
         i.Poly({{0.28f, 0.76f}, {0.02f, 0.56f}, {0.14f, 0.4f}, {0.28f, 0.5f}});
         i.Poly({{0.72f, 0.76f}, {0.72f, 0.5f}, {0.86f, 0.4f}, {0.98f, 0.56f}});
         i.Poly({{0.28f, 0.76f}, {0.72f, 0.76f}, {0.6f, 0.9f}, {0.4f, 0.9f}});
       }},
      {"garage",
       [](const Icon& i) {
         i.Poly({{0.02f, 0.6f}, {0.98f, 0.6f}, {0.5f, 0.96f}});
         i.Box(0.12f, 0.04f, 0.76f, 0.58f);
         i.Box(0.26f, 0.04f, 0.48f, 0.4f, 0, i.Shade(0.45f));
       }},
      {"camera",
       [](const Icon& i) {
         i.Box(0.04f, 0.2f, 0.92f, 0.56f, 0.08f);
         i.Box(0.3f, 0.76f, 0.4f, 0.12f, 0.03f);
         i.Disc(0.5f, 0.48f, 0.2f, i.Shade(0.35f));
         i.Disc(0.5f, 0.48f, 0.11f, i.c);
       }},
      {"arrow_up", [](const Icon& i) { Arrow(i, 0); }},
      {"arrow_left", [](const Icon& i) { Arrow(i, 1); }},
      {"arrow_down", [](const Icon& i) { Arrow(i, 2); }},
      {"arrow_right", [](const Icon& i) { Arrow(i, 3); }},
      {"check",
       [](const Icon& i) {
         // The tick bends at x = 0.42, where its two convex halves share an edge.
         i.Poly({{0.08f, 0.5f}, {0.2f, 0.38f}, {0.42f, 0.18f}, {0.42f, 0.42f}});
         i.Poly({{0.42f, 0.18f}, {0.94f, 0.72f}, {0.82f, 0.84f}, {0.42f, 0.42f}});
       }},
  };
  return icons;
}

}  // namespace

// Returns false and draws nothing for a name the table lacks, so the caller can tell that the
// sprite is still unpainted.
bool PaintIcon(UiGeometry& g, std::string_view sprite, const Rect& r, Color c) {
  auto it = Icons().find(sprite);
  if (it == Icons().end()) return false;
  // The largest square that fits, centred: a 100 by 60 rectangle gives a side of 60 with 20 left
  // free at both the left and the right.
  float side = std::min(r.width, r.height);
  Icon icon{g, {r.x + (r.width - side) / 2, r.y + (r.height - side) / 2, side, side}, c};
  it->second(icon);
  return true;
}

}  // namespace freeride
