// The UI's text: DejaVu Sans, regular and bold, baked once into one alpha-only atlas, and the layout of
// strings into glyph quads (wrapping at spaces to a width).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace freeride {

struct FontAtlas {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width * height coverage bytes, row 0 at the top
  uint64_t version = 0;        // changes whenever the bitmap does; 0 while nothing is baked
};

// Baked on first use. Without the font files the atlas stays empty (and one error line says why).
const FontAtlas& UiFontAtlas();

// A glyph's place, in the units of the layout (y up), and its atlas coordinates (v down).
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

struct TextLine {
  std::u32string text;
  float width = 0;
};

// Line metrics of a size: the line height (the size, as `fontSize` gives it), the ascent above the
// baseline and the gap between lines.
struct FontMetrics {
  float ascent = 0, descent = 0, lineHeight = 0;
};
FontMetrics UiFontMetrics(float size, bool bold);

// UTF-8 split into lines at "\n" and, when `maxWidth` > 0, wrapped at spaces so no line is wider than it
// unless one word is.
std::vector<TextLine> UiLayoutLines(std::string_view utf8, float size, bool bold, float maxWidth);
// The quads of one line whose pen starts at (x, baseline); glyphs the atlas lacks are skipped.
void UiLineQuads(const std::u32string& line, float size, bool bold, float x, float baseline,
                 std::vector<GlyphQuad>& out);

}  // namespace freeride
