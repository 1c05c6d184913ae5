/*
 * Paints small tiling RGBA images from formulas. Generators holds a table of names and per-pixel
 * colour functions; the name list and GenerateTexture both read it, so an entry added there
 * reaches both. Nothing is random: Hash depends only on its coordinates and seed, so a name gives
 * the same image each time.
 */
#include "platform/render/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace freeride {
namespace {

constexpr int kSize = 128;

// Mixes in unsigned arithmetic, where overflow wraps, then scales the low 16 bits to 0..1, both
// ends included.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// Smooth value noise that wraps every `period` cells, so the texture tiles.
float Noise(float x, float y, int period, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  auto cell = [&](int cx, int cy) {
    // Adding the period before the second modulo handles negative cells: with period 4, cell -1
    // becomes 3, and cell 4 becomes 0, which joins opposite edges.
    return Hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
  };
  // Smoothstep weights have zero slope at the cell borders, so no creases show along the grid.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * sx;
  float b = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Noise over the texture with features `cells` across it, in 0..1.
float Fbm(int x, int y, int cells, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 3; ++o) {
    // Each octave doubles the cells and halves the weight: 8 cells give 8, 16 and 32, weighted
    // 0.5, 0.25 and 0.125 and divided by their sum, 0.875. Passing c as the period as well makes
    // every octave wrap at kSize.
    int c = cells << o;
    sum += amp * Noise(static_cast<float>(x) * c / kSize, static_cast<float>(y) * c / kSize, c, seed + o);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Rgb {
  float r, g, b;
};
using Shader = std::function<Rgb(int x, int y)>;

Rgb Asphalt(int x, int y) {
  float n = Fbm(x, y, 8, 11), speck = Hash(x, y, 3);
  float v = 0.30f + (n - 0.5f) * 0.10f + (speck > 0.93f ? 0.08f : 0.f) - (speck < 0.04f ? 0.05f : 0.f);
  return {v, v, v * 1.03f};
}

const std::vector<std::pair<std::string, Shader>>& Generators() {
  static const std::vector<std::pair<std::string, Shader>> gens = {
      {"asphalt", Asphalt},
      {"grass",
       [](int x, int y) {
         float n = Fbm(x, y, 4, 21), blade = Hash(x, y, 5);
         float v = 0.8f + (n - 0.5f) * 0.5f + (blade - 0.5f) * 0.18f;
         return Rgb{0.24f * v, 0.50f * v, 0.17f * v};
       }},
      {"dirt",
       [](int x, int y) {
         float n = Fbm(x, y, 6, 31), grit = Hash(x, y, 7);
         float v = 0.85f + (n - 0.5f) * 0.4f + (grit - 0.5f) * 0.12f;
         return Rgb{0.47f * v, 0.36f * v, 0.24f * v};
       }},
      {"checker",
       [](int x, int y) {
         bool on = ((x * 2 / kSize) + (y * 2 / kSize)) % 2 == 0;
         float v = on ? 0.92f : 0.25f;
         return Rgb{v, v, v};
       }},
      {"roadLines",
       [](int x, int y) {
         Rgb c = Asphalt(x, y);
         float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
         // u = 0 is the road's centre, so the centre line is split over both sides of the image,
         // and painting only half of v makes the dashes. The road's edges meet at u = 0.5, with
         // one solid line on each side of it.
         bool centre = (u < 0.02f || u > 0.98f) && v < 0.5f;
         bool edge = (u > 0.455f && u < 0.48f) || (u > 0.52f && u < 0.545f);
         if (centre) return Rgb{0.92f, 0.82f, 0.3f};
         if (edge) return Rgb{0.9f, 0.9f, 0.88f};
         return c;
       }},
      {"concrete",
       [](int x, int y) {
         float n = Fbm(x, y, 8, 41), pore = Hash(x, y, 9);
         float v = 0.66f + (n - 0.5f) * 0.12f - (pore > 0.96f ? 0.08f : 0.f);
         if (x < 2 || y < 2) v *= 0.72f;  // the seam between slabs
         return Rgb{v, v * 0.99f, v * 0.96f};
       }},
      {"brick",
       [](int x, int y) {
         const int rows = 4, rowH = kSize / rows, brickW = kSize / 2;
         int row = y / rowH;
         // Odd rows shift by half a brick, 32 pixels; wrapping at kSize carries the cut brick on
         // at the opposite side.
         int bx = (x + (row % 2) * brickW / 2) % kSize;
         bool mortar = y % rowH < 3 || bx % brickW < 3;
         if (mortar) return Rgb{0.72f, 0.70f, 0.66f};
         // Taken from the wrapped bx, so both halves of a brick cut by the image's side get the
         // same hashed tone.
         int id = row * 4 + bx / brickW;
         float tone = 0.85f + Hash(id, row, 13) * 0.25f + (Fbm(x, y, 16, 51) - 0.5f) * 0.12f;
         return Rgb{0.62f * tone, 0.27f * tone, 0.2f * tone};
       }},
  };
  return gens;
}

}  // namespace

const std::vector<std::string>& GeneratedTextureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& [name, g] : Generators()) n.push_back(name);
    return n;
  }();
  return names;
}

bool IsGeneratedTexture(const std::string& name) {
  auto& n = GeneratedTextureNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

std::optional<TextureImage> GenerateTexture(const std::string& name) {
  for (auto& [n, shade] : Generators()) {
    if (n != name) continue;
    TextureImage img{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        Rgb c = shade(x, y);
        uint8_t* p = &img.rgba[(y * kSize + x) * 4];
        // The clamp comes first because converting an out-of-range float to a byte is undefined;
        // adding 0.5 rounds to nearest.
        p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255 + 0.5f);
        p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255 + 0.5f);
        p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255 + 0.5f);
        p[3] = 255;
      }
    return img;
  }
  return std::nullopt;
}

}  // namespace freeride
