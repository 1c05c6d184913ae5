/*
 * Builds a frame-time graph with its figures entirely from solid quads, text included, so one draw
 * command covers it. The list is emptied, then filled from back to front: panel, bars, a line at
 * 16.667 ms, and the text. Since y grows upward, parts lower on the screen are reached by
 * subtracting from top.
 */
#include "platform/window/frame_time_overlay.h"

#include <fmt/format.h>

#include <algorithm>

namespace freeride {
namespace {

// 3x5 glyphs, one row per 3 bits from the top, for the characters the overlay prints.
struct Glyph {
  char c;
  uint16_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {' ', {0, 0, 0, 0, 0}},
    {'m', {0, 0, 7, 7, 5}}, {'s', {0, 3, 6, 3, 6}}, {'p', {0, 7, 5, 7, 4}}, {'d', {1, 1, 7, 5, 7}},
};

void Quad(UiDrawList& out, float x0, float y0, float x1, float y1, uint32_t rgba) {
  // Indices count from the start of the whole list, so base is taken before the pushes: with 8
  // vertices present, the triangles are 8, 9, 10 and 8, 10, 11.
  auto base = static_cast<uint32_t>(out.vertices.size());
  out.vertices.push_back({x0, y0, 0, 0, rgba});
  out.vertices.push_back({x1, y0, 0, 0, rgba});
  out.vertices.push_back({x1, y1, 0, 0, rgba});
  out.vertices.push_back({x0, y1, 0, 0, rgba});
  out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Text with its top-left corner at (x, y), y from the bottom; `cell` pixels per glyph dot.
void Text(UiDrawList& out, const std::string& text, float x, float y, float cell, uint32_t rgba) {
  for (char c : text) {
    for (const Glyph& g : kGlyphs) {
      if (g.c != c) continue;
      // The highest of the three bits is the left dot: a row of 6 fills columns 0 and 1.
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g.rows[row] & (4 >> col))
            Quad(out, x + col * cell, y - (row + 1) * cell, x + (col + 1) * cell, y - row * cell, rgba);
    }
    // Three dots and a gap; a character without a glyph still takes this space.
    x += 4 * cell;
  }
}

}  // namespace

void BuildFrameTimeOverlay(const FrameTimes& times, int drawCalls, int height, UiDrawList& out) {
  out.vertices.clear();
  out.indices.clear();
  out.commands.clear();
  const float graphW = 240, graphH = 80, margin = 12, msScale = graphH / 50.f;  // 50 ms at the top
  // Half way up the left edge: the corners hold the game's own buttons (Pause top left).
  float left = margin, top = (static_cast<float>(height) + graphH + 52) / 2;
  // Graph and text, 132 pixels together, are centred on the height: at 1080, top is 606 and the
  // panel ends at 474.
  Quad(out, left - 6, top - graphH - 52, left + graphW + 6, top + 6, 0xB0000000u);
  std::vector<double> recent = times.Recent(120);
  float barW = graphW / 120.f;
  // Bars end at the right edge, so 30 times at 2 pixels each start 60 pixels left of it.
  float x = left + graphW - barW * static_cast<float>(recent.size());
  for (double ms : recent) {
    // The limits lie just above one and two frames at 60 a second, leaving room for jitter.
    uint32_t color = ms <= 17.5 ? 0xFF50D050u : ms <= 34 ? 0xFF30C0F0u : 0xFF4040F0u;
    Quad(out, x, top - graphH, x + barW * 0.8f,
         top - graphH + std::min(static_cast<float>(ms) * msScale, graphH), color);
    x += barW;
  }
  float line = top - graphH + 16.667f * msScale;
  Quad(out, left, line, left + graphW, line + 1, 0xC0FFFFFFu);
  Text(out, fmt::format("{:.1f} ms", NearestRank(recent, 0.5)), left, top - graphH - 8, 3, 0xFFFFFFFFu);
  Text(out, fmt::format("p {:.1f} ms", NearestRank(recent, 0.99)), left + 120, top - graphH - 8, 3,
       0xFFB0E0FFu);
  Text(out, fmt::format("d {}", drawCalls), left, top - graphH - 30, 3, 0xFFFFFFFFu);
  // Comes last because it needs the final index count.
  out.commands.push_back({0, 0, static_cast<uint32_t>(out.indices.size())});
}

}  // namespace freeride
