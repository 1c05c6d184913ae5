// Where the reference layout's elements land on screens of other shapes: corners and edges kept, groups
// kept together, bands reaching across, the safe insets kept clear.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/device/screen.h"
#include "platform/engine/type_table.h"
#include "platform/engine/world.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/rect_transform.h"
#include "ui_test_probe.h"

namespace freeride {
namespace {

struct Shape {
  const char* name;
  int width, height;
  SafeInsets insets;
};
// 20:9 adds 240 canvas units on each side; 4:3 (1024x768) 180 above and below.
constexpr Shape k16x9{"16:9", 1280, 720, {}};
constexpr Shape k20x9{"20:9", 2400, 1080, {}};
constexpr Shape k4x3{"4:3", 1024, 768, {}};
// A 20:9 phone held sideways with its notch on the left (120 px) and its gesture bar at the bottom (30 px).
constexpr Shape kNotch{"20:9 notch", 2400, 1080, {120, 0, 0, 30}};

// Canvas units on a 4:3 window are a scale of 8/15 away from pixels: equal to a hundredth.
::testing::AssertionResult Near(const Rect& a, const Rect& b) {
  auto close = [](float x, float y) { return std::abs(x - y) < 0.01f; };
  if (close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) && close(a.height, b.height))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fmt::format("[{}, {}, {}, {}] is not [{}, {}, {}, {}]", a.x, a.y,
                                                      a.width, a.height, b.x, b.y, b.width, b.height);
}

class AnchoringTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::RegisterUiTestTypes(); }
  void On(const Shape& s) {
    Screen::SetSize(s.width, s.height);
    Screen::SetSafeInsets(s.insets);
  }
  RectTransform* Under(GameObject* parent, Rect rect, const std::string& name = "E") {
    auto* r = world.CreateObject(name, parent->transform())->AddComponent<RectTransform>();
    r->SetRect(rect);
    return r;
  }
  GameObject* Canvas_() {
    auto* obj = world.CreateObject("Canvas");
    obj->AddComponent<Canvas>();
    obj->AddComponent<RectTransform>()->SetStretch(true);
    return obj;
  }
  World world;
};

TEST_F(AnchoringTest, ElementsKeepTheCornersAndEdgesTheyWereLaidOutAgainst) {
  struct Case {
    const char* what;
    Rect reference;
    Shape shape;
    Rect expected;
  };
  const Case cases[] = {
      {"top left button", {40, 940, 120, 120}, k16x9, {40, 940, 120, 120}},
      {"top left button", {40, 940, 120, 120}, k20x9, {-200, 940, 120, 120}},
      {"top left button", {40, 940, 120, 120}, k4x3, {40, 1120, 120, 120}},
      {"top left button", {40, 940, 120, 120}, kNotch, {-80, 940, 120, 120}},
      {"bottom right pedal", {1690, 40, 190, 240}, k20x9, {1930, 40, 190, 240}},
      {"bottom right pedal", {1690, 40, 190, 240}, k4x3, {1690, -140, 190, 240}},
      {"bottom right pedal", {1690, 40, 190, 240}, kNotch, {1930, 70, 190, 240}},
      {"centred card", {660, 220, 600, 700}, k20x9, {660, 220, 600, 700}},
      {"centred card", {660, 220, 600, 700}, k4x3, {660, 220, 600, 700}},
      {"centred card", {660, 220, 600, 700}, kNotch, {720, 235, 600, 700}},
      {"right edge, middle height", {1600, 560, 220, 120}, k4x3, {1600, 560, 220, 120}},
      {"top band across", {0, 700, 1920, 380}, k20x9, {-240, 700, 2400, 380}},
      {"top band across", {0, 700, 1920, 380}, k4x3, {0, 880, 1920, 380}},
      {"full-screen panel", {0, 0, 1920, 1080}, k4x3, {0, -180, 1920, 1440}},
      {"full-screen panel", {0, 0, 1920, 1080}, kNotch, {-120, 30, 2280, 1050}},
      {"glow bleeding off the right", {1240, 60, 900, 900}, k20x9, {1480, 60, 900, 900}},
  };
  for (const Case& c : cases) {
    GameObject* canvas = Canvas_();
    RectTransform* e = Under(canvas, c.reference);
    On(c.shape);
    EXPECT_TRUE(Near(e->screenRect(), c.expected)) << c.what << " on " << c.shape.name;
    world.Destroy(canvas);
    world.Step();
  }
}

TEST_F(AnchoringTest, NeighboursMoveAsAGroupAndChildrenWithTheirParent) {
  GameObject* canvas = Canvas_();
  // A d-pad whose up arrow reaches into the middle band, and a button beside the left edge far from it.
  RectTransform* up = Under(canvas, {175, 300, 130, 130}, "Up");
  RectTransform* down = Under(canvas, {175, 30, 130, 130}, "Down");
  RectTransform* left = Under(canvas, {35, 165, 130, 130}, "Left");
  RectTransform* alone = Under(canvas, {40, 500, 120, 120}, "Alone");
  // A card with a title on it that alone would count as top centre.
  RectTransform* card = Under(canvas, {660, 220, 600, 700}, "Card");
  RectTransform* title = Under(canvas, {660, 770, 600, 110}, "Title");
  RectTransform* label = Under(alone->gameObject(), {50, 510, 100, 40}, "Label");
  On(k4x3);
  EXPECT_TRUE(Near(up->screenRect(), Rect{175, 120, 130, 130}));  // with the pad, down to the bottom edge
  EXPECT_TRUE(Near(down->screenRect(), Rect{175, -150, 130, 130}));
  EXPECT_NEAR(left->screenRect().y, -15, 0.01);
  EXPECT_TRUE(Near(alone->screenRect(), Rect{40, 500, 120, 120}));
  EXPECT_TRUE(Near(card->screenRect(), Rect{660, 220, 600, 700}));
  EXPECT_TRUE(Near(title->screenRect(), Rect{660, 770, 600, 110}));
  On(k20x9);
  EXPECT_TRUE(Near(label->screenRect(), Rect{-190, 510, 100, 40}));

  // An explicit anchor wins over the group's, and moving an element regroups its neighbours.
  alone->SetAnchor(Anchor::TopRight);
  EXPECT_TRUE(Near(alone->screenRect(), Rect{280, 500, 120, 120}));
  EXPECT_TRUE(Near(label->screenRect(), Rect{290, 510, 100, 40}));
  left->SetRect({35, 600, 130, 130});
  On(k4x3);
  EXPECT_NEAR(up->screenRect().y, 300, 0.01);  // the pad's bounds now reach the middle: all stay put
}

TEST_F(AnchoringTest, AnElementPlacedAtAScreenPointStaysThereAndThenMovesWithItsParent) {
  GameObject* canvas = Canvas_();
  RectTransform* wheel = Under(canvas, {40, 20, 240, 240}, "Wheel");  // bottom left
  RectTransform* knob = Under(wheel->gameObject(), {140, 120, 40, 40}, "Knob");
  RectTransform* pad = Under(canvas, {0, 0, 80, 80}, "Pad");  // on two reference edges
  On(k20x9);
  Vector2 c = wheel->screenRect().center();
  knob->SetPosition({c.x, c.y + 100, 0});
  pad->SetPosition({400, 300, 0});
  EXPECT_TRUE(Near(knob->screenRect(), Rect{c.x - 20, c.y + 80, 40, 40}));
  EXPECT_TRUE(Near(pad->screenRect(), Rect{360, 260, 80, 80}));  // placed: no edge glued any more
  On(k16x9);  // the first drawn frame shows the real shape: the knob stays on its wheel
  c = wheel->screenRect().center();
  EXPECT_TRUE(Near(knob->screenRect(), Rect{c.x - 20, c.y + 80, 40, 40}));
}

TEST_F(AnchoringTest, AStretchedPanelWithAnAnchorKeepsItsContentTogetherAndBandsReachAcross) {
  ASSERT_NO_THROW(world.LoadSceneFromJson("Garage", R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas"}, {"type": "RectTransform", "stretch": true}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "stretch": true, "anchor": "Center"}],
       "children": [
        {"name": "Band", "components": [{"type": "RectTransform", "rect": [0, 700, 1920, 380]}]},
        {"name": "First", "components": [{"type": "RectTransform", "rect": [160, 760, 280, 160]}]},
        {"name": "Last", "components": [{"type": "RectTransform", "rect": [1480, 760, 280, 160]}]}]}]}]})",
                                          "Garage.json"));
  auto rect = [&](const char* name) { return world.Find(name)->GetComponent<RectTransform>()->screenRect(); };
  On(k20x9);
  EXPECT_TRUE(Near(rect("Panel"), Rect{-240, 0, 2400, 1080}));
  EXPECT_TRUE(Near(rect("First"), Rect{160, 760, 280, 160}));
  EXPECT_TRUE(Near(rect("Last"), Rect{1480, 760, 280, 160}));
  EXPECT_TRUE(Near(rect("Band"), Rect{-240, 700, 2400, 380}));
  On(k4x3);
  EXPECT_TRUE(Near(rect("Band"), Rect{0, 700, 1920, 560}));  // up to the window's top
  EXPECT_THROW(world.LoadSceneFromJson("Bad", R"({"objects": [{"name": "A", "components": [
      {"type": "RectTransform", "rect": [0, 0, 5, 10], "anchor": "Middle"}]}]})",
                                       "Bad.json"),
               LoadError);
}

// The banner plate in the ads canvas lies behind the top banner the network draws, on every shape.
TEST_F(AnchoringTest, TheBannerPlateStaysBehindTheTopBanner) {
  std::ifstream in(std::filesystem::path(FREERIDE_ASSETS_DIR) / "scenes" / "Splash.json");
  Json scene = Json::parse(in);
  Json ads;
  std::function<void(const Json&)> find = [&](const Json& o) {
    if (o.value("name", "") == "AdsCanvas") ads = o;
    for (const Json& child : o.value("children", Json::array())) find(child);
  };
  for (const Json& o : scene["objects"]) find(o);
  ASSERT_FALSE(ads.is_null());
  // Only the layout: the canvas and its plate.
  Json plate;
  for (const Json& child : ads["children"])
    if (child["name"] == "BannerBar") plate = child;
  ASSERT_FALSE(plate.is_null());
  plate["components"] = Json::array({plate["components"][0]});
  ads["components"] =
      Json::array({Json{{"type", "Canvas"}}, Json{{"type", "RectTransform"}, {"stretch", true}}});
  ads["children"] = Json::array({plate});
  world.LoadSceneFromJson("Ads", Json{{"objects", Json::array({ads})}}.dump(), "Ads.json");
  RectTransform* bar = world.Find("BannerBar", true)->GetComponent<RectTransform>();
  for (const Shape& s : {k16x9, k20x9, k4x3, kNotch}) {
    On(s);
    CanvasMapping mapping = CanvasMapping::Fit(s.width, s.height, s.insets);
    Rect banner = AdViewRect(mapping.Area(), {320, 50}, {0.5f, 1});
    Rect r = bar->screenRect();
    EXPECT_LE(r.x, banner.x) << s.name;
    EXPECT_GE(r.x + r.width, banner.x + banner.width) << s.name;
    EXPECT_LE(r.y, banner.y) << s.name;
    EXPECT_GE(r.y + r.height, banner.y + banner.height) << s.name;
    EXPECT_LE(r.height - banner.height, 20) << s.name << ": no empty bar under the banner";
  }
}

}  // namespace
}  // namespace freeride
