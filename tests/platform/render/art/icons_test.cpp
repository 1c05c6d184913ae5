#include "platform/render/art/icons.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

// Whether a solid triangle of the list covers window point p (the fringes fade out and do not count).
bool Covered(const UiDrawList& dl, Vector2 p) {
  auto side = [](Vector2 a, Vector2 b, Vector2 q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  };
  for (size_t i = 0; i + 2 < dl.indices.size(); i += 3) {
    const UiVertex* v[3] = {&dl.vertices[dl.indices[i]], &dl.vertices[dl.indices[i + 1]],
                            &dl.vertices[dl.indices[i + 2]]};
    if ((v[0]->rgba >> 24) == 0 || (v[1]->rgba >> 24) == 0 || (v[2]->rgba >> 24) == 0) continue;
    Vector2 a{v[0]->x, v[0]->y}, b{v[1]->x, v[1]->y}, c{v[2]->x, v[2]->y};
    float s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
  }
  return false;
}

TEST(UiIconsTest, ArrowsPointTheirWayWithTheHeadWideAndTheShaftNarrow) {
  // Canvas and window are the same size, so the 100-unit icon lands on window pixels 0..100.
  const CanvasMapping mapping = CanvasMapping::Fit(1920, 1080);
  struct Case {
    const char* sprite;
    Vector2 ahead;  // a unit step the way the arrow points, in canvas units (y up)
  };
  for (const Case& c : {Case{"arrow_up", {0, 1}}, Case{"arrow_down", {0, -1}}, Case{"arrow_left", {-1, 0}},
                        Case{"arrow_right", {1, 0}}}) {
    SCOPED_TRACE(c.sprite);
    UiDrawList dl;
    UiGeometry g(mapping, dl);
    ASSERT_TRUE(PaintIcon(g, c.sprite, {0, 0, 100, 100}, Color::white()));
    // Off the arrow's axis by a fifth of the icon: inside the head ahead of the middle, beside the
    // shaft behind it.
    Vector2 across{c.ahead.y, -c.ahead.x};
    auto at = [&](float along, float aside) {
      Vector2 canvas{50 + c.ahead.x * along + across.x * aside, 50 + c.ahead.y * along + across.y * aside};
      return mapping.CanvasToWindow(canvas);
    };
    EXPECT_TRUE(Covered(dl, at(12, 20)));
    EXPECT_TRUE(Covered(dl, at(12, -20)));
    EXPECT_FALSE(Covered(dl, at(-12, 20)));
    EXPECT_FALSE(Covered(dl, at(-12, -20)));
    EXPECT_TRUE(Covered(dl, at(-30, 0)));   // the shaft
    EXPECT_FALSE(Covered(dl, at(48, 10)));  // past the tip's sides
  }
}

}  // namespace
}  // namespace freeride

namespace freeride {
namespace {

// The colour of the topmost solid triangle over p (0 where none is), as the screen would show it.
uint32_t ColorAt(const UiDrawList& dl, Vector2 p) {
  uint32_t top = 0;
  for (size_t i = 0; i + 2 < dl.indices.size(); i += 3) {
    UiDrawList one;
    for (size_t k = 0; k < 3; ++k) {
      one.vertices.push_back(dl.vertices[dl.indices[i + k]]);
      one.indices.push_back(static_cast<uint32_t>(k));
    }
    if (Covered(one, p)) top = one.vertices[0].rgba;
  }
  return top;
}

// The four tyre sets' pictures differ from each other over a good part of the icon, not in a detail.
TEST(UiIconsTest, TyreSetsLookDifferent) {
  const CanvasMapping mapping = CanvasMapping::Fit(1920, 1080);
  const char* sprites[] = {"tyre_stock", "tyre_sport", "tyre_offroad", "tyre_drift"};
  constexpr int kGrid = 24;
  std::vector<std::vector<uint32_t>> pictures;
  for (const char* sprite : sprites) {
    UiDrawList dl;
    UiGeometry g(mapping, dl);
    ASSERT_TRUE(PaintIcon(g, sprite, {0, 0, 100, 100}, Color{0.11f, 0.13f, 0.18f, 1})) << sprite;
    std::vector<uint32_t>& picture = pictures.emplace_back();
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x)
        picture.push_back(ColorAt(dl, {(x + 0.5f) * 100 / kGrid, (y + 0.5f) * 100 / kGrid}));
  }
  for (size_t a = 0; a < pictures.size(); ++a)
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      int differ = 0;
      for (size_t k = 0; k < pictures[a].size(); ++k) differ += pictures[a][k] != pictures[b][k];
      EXPECT_GT(differ, kGrid * kGrid / 20) << sprites[a] << " and " << sprites[b];
    }
}

}  // namespace
}  // namespace freeride
