/*
 * Turns UTF-8 strings into measured lines and textured quads, using glyph bitmaps baked at a
 * single size. The first call that needs a font reads both files, packs their glyphs into one
 * atlas and keeps the result until the program ends; nothing changes it afterwards. Measuring and
 * quad placement both step the pen with Advance, so a line takes up the width it was measured at.
 * A failed bake leaves version 0, which FaceFor turns into null, and the layout functions then
 * return empty results.
 */
#include "platform/render/ui_font.h"

#include <stb/stb_truetype.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/engine/log.h"

namespace freeride {
namespace {

// Glyphs are baked this tall; labels of other sizes scale them (the atlas is sampled with filtering).
constexpr float kBakePixels = 64;
constexpr const char* kFontFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
// Beyond ASCII and Latin-1: the few symbols the screens use (stars, arrows, ticks, a close cross).
constexpr std::array<int, 12> kSymbols = {0x2022, 0x2026, 0x2190, 0x2192, 0x25B6, 0x25C0,
                                          0x2605, 0x2606, 0x2713, 0x2715, 0x2716, 0x20AC};

// The font info holds a pointer into `data`, so the bytes must live as long as it does. Moving a
// Face keeps the vector's buffer and so the pointer; a copy would still point at the source's
// bytes.
struct Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 0;  // font units to baked pixels
  int ascent = 0, descent = 0, lineGap = 0;
  std::map<char32_t, stbtt_packedchar> glyphs;
};

struct Baked {
  FontAtlas atlas;
  Face faces[2];
};

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !out.empty();
}

bool Pack(Baked& b, int width, int height) {
  b.atlas.width = width;
  b.atlas.height = height;
  b.atlas.alpha.assign(static_cast<size_t>(width) * height, 0);
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, b.atlas.alpha.data(), width, height, 0, 2, nullptr)) return false;
  bool ok = true;
  for (auto& face : b.faces) {
    std::vector<stbtt_packedchar> ascii(95), latin(96), symbols(kSymbols.size());
    // stb takes a non-const pointer to the code points, hence a copy of the constant array.
    std::array<int, kSymbols.size()> symbolPoints = kSymbols;
    stbtt_pack_range ranges[3] = {};
    // These cover 32 to 126 and 160 to 255. The loops that fill `glyphs` must use the same starts
    // and counts, as a packed glyph does not carry its code point.
    ranges[0] = {kBakePixels, 32, nullptr, 95, ascii.data(), 0, 0};
    ranges[1] = {kBakePixels, 160, nullptr, 96, latin.data(), 0, 0};
    ranges[2] = {kBakePixels, 0, symbolPoints.data(), static_cast<int>(kSymbols.size()), symbols.data(),
                 0,           0};
    if (!stbtt_PackFontRanges(&pc, face.data.data(), 0, ranges, 3)) ok = false;
    face.glyphs.clear();
    for (int i = 0; i < 95; ++i) face.glyphs[32 + i] = ascii[i];
    for (int i = 0; i < 96; ++i) face.glyphs[160 + i] = latin[i];
    for (size_t i = 0; i < kSymbols.size(); ++i) face.glyphs[kSymbols[i]] = symbols[i];
  }
  stbtt_PackEnd(&pc);
  return ok;
}

Baked Bake() {
  Baked b;
  for (int i = 0; i < 2; ++i) {
    Face& f = b.faces[i];
    if (!ReadFile(kFontFiles[i], f.data) || !stbtt_InitFont(&f.info, f.data.data(), 0)) {
      Log::Error("UI font '{}' is missing or unreadable (package fonts-dejavu-core): text is not drawn",
                 kFontFiles[i]);
      return Baked{};
    }
    // The same pixel height as the packing, so kerning and metrics in font units match the baked
    // glyphs.
    f.scale = stbtt_ScaleForPixelHeight(&f.info, kBakePixels);
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
  }
  for (int height = 512; height <= 4096; height *= 2)
    if (Pack(b, 1024, height)) {
      b.atlas.version = 1;
      return b;
    }
  Log::Error("UI font atlas: the glyphs do not fit; text is not drawn");
  return Baked{};
}

const Baked& Fonts() {
  static const Baked baked = Bake();
  return baked;
}

const Face* FaceFor(bool bold) {
  const Baked& b = Fonts();
  return b.atlas.version ? &b.faces[bold ? 1 : 0] : nullptr;
}

// The lead byte's high bits give the number of continuation bytes, and its mask shrinks to match.
// For E2 82 AC `extra` is 2 and the mask 0x0F, so the value goes 2, 130, 8364, which is 0x20AC. A
// sequence cut off by the end of the string counts as stray from its lead byte.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
      out.push_back(0xFFFD);  // a stray byte: shown as nothing the atlas has
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// `k` scales baked pixels to the caller's size. Kerning comes in font units, so it needs `scale`
// as well; `next` is 0 at the end of a line, where there is no pair to kern.
float Advance(const Face& f, char32_t c, char32_t next, float k) {
  auto it = f.glyphs.find(c);
  if (it == f.glyphs.end()) return 0;
  float adv = it->second.xadvance * k;
  if (next) adv += stbtt_GetCodepointKernAdvance(&f.info, c, next) * f.scale * k;
  return adv;
}

float Width(const Face& f, const std::u32string& s, float k) {
  float w = 0;
  for (size_t i = 0; i < s.size(); ++i) w += Advance(f, s[i], i + 1 < s.size() ? s[i + 1] : 0, k);
  return w;
}

}  // namespace

const FontAtlas& UiFontAtlas() {
  return Fonts().atlas;
}

FontMetrics UiFontMetrics(float size, bool bold) {
  const Face* f = FaceFor(bold);
  if (!f || size <= 0) return {};
  float k = size / kBakePixels * f->scale;  // font units to layout units
  // stb gives the descent as a negative number, hence the changed sign here and the subtraction in
  // the line height.
  return {f->ascent * k, -f->descent * k, (f->ascent - f->descent + f->lineGap) * k};
}

std::vector<TextLine> UiLayoutLines(std::string_view utf8, float size, bool bold, float maxWidth) {
  std::vector<TextLine> lines;
  const Face* f = FaceFor(bold);
  if (!f || size <= 0) return lines;
  float k = size / kBakePixels;
  std::u32string all = Decode(utf8);
  size_t start = 0;
  // `<=` lets a final newline yield a last empty line: "a\n" has size 2, and the pass with start 2
  // adds it. Empty text likewise gives one empty line.
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string paragraph = all.substr(start, end - start);
    // Greedy wrap: words join the line while it fits.
    TextLine line;
    size_t i = 0;
    while (i <= paragraph.size()) {
      size_t space = paragraph.find(U' ', i);
      if (space == std::u32string::npos) space = paragraph.size();
      std::u32string word = paragraph.substr(i, space - i);
      std::u32string candidate = line.text.empty() ? word : line.text + U' ' + word;
      float w = Width(*f, candidate, k);
      // A word wider than the limit is still accepted on an empty line, so it overflows there and
      // is not split.
      if (maxWidth > 0 && w > maxWidth && !line.text.empty()) {
        lines.push_back(line);
        line.text = word;
        line.width = Width(*f, word, k);
      } else {
        line.text = candidate;
        line.width = w;
      }
      i = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void UiLineQuads(const std::u32string& line, float size, bool bold, float x, float baseline,
                 std::vector<GlyphQuad>& out) {
  const Face* f = FaceFor(bold);
  if (!f || size <= 0) return;
  const FontAtlas& atlas = Fonts().atlas;
  float k = size / kBakePixels;
  float pen = x;
  for (size_t i = 0; i < line.size(); ++i) {
    auto it = f->glyphs.find(line[i]);
    if (it != f->glyphs.end() && line[i] != U' ') {
      const stbtt_packedchar& g = it->second;
      // stb's offsets run downwards from the baseline, so they are subtracted: with baseline 100,
      // k 0.5, yoff -40 and yoff2 10 the quad spans y 95 to 120.
      out.push_back({pen + g.xoff * k, baseline - g.yoff2 * k, pen + g.xoff2 * k, baseline - g.yoff * k,
                     static_cast<float>(g.x0) / atlas.width, static_cast<float>(g.y0) / atlas.height,
                     static_cast<float>(g.x1) / atlas.width, static_cast<float>(g.y1) / atlas.height});
    }
    pen += Advance(*f, line[i], i + 1 < line.size() ? line[i + 1] : 0, k);
  }
}

}  // namespace freeride
