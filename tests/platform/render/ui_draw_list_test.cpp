#include "platform/render/ui_draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/screen.h"
#include "platform/render/ui_geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shape_layer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace freeride {
namespace {

struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  int count = 0;
  void Add(float x, float y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ++count;
  }
};

// The vertices of one colour (the solid inside of shapes; their fringes fade to alpha 0).
Bounds BoundsOfColor(const UiDrawList& dl, Color c) {
  Bounds b;
  for (auto& v : dl.vertices)
    if (v.rgba == PackColor(c)) b.Add(v.x, v.y);
  return b;
}

// The vertices that texture 1 (the font atlas) draws.
Bounds GlyphBounds(const UiDrawList& dl) {
  Bounds b;
  for (auto& cmd : dl.commands)
    if (cmd.texture == 1)
      for (uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i)
        b.Add(dl.vertices[dl.indices[i]].x, dl.vertices[dl.indices[i]].y);
  return b;
}

class UiDrawListTest : public ::testing::Test {
 protected:
  UiDrawListTest() {
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->SetStretch(true);
  }
  GameObject* Element(const std::string& name, Rect rect, GameObject* parent = nullptr) {
    auto* obj = world.CreateObject(name, (parent ? parent : canvas)->transform());
    obj->AddComponent<RectTransform>()->SetRect(rect);
    return obj;
  }
  Button* MakeButton(Rect rect, Color imageColor) {
    auto* obj = Element("Button", rect);
    obj->AddComponent<Image>()->color = imageColor;
    auto* b = obj->AddComponent<Button>();
    ColorBlock block;
    block.normalColor = {1, 1, 1, 1};
    block.highlightedColor = {0.8f, 0.8f, 0.8f, 1};
    block.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    block.disabledColor = {0.4f, 0.4f, 0.4f, 0.5f};
    b->SetColors(block);
    b->onClick.AddListener([this] { ++clicks; });
    return b;
  }
  UiDrawList BuildNow(const CanvasMapping& m) {
    UiDrawList dl;
    BuildUiDrawList(&world, m, world.time().realtime, dl);
    return dl;
  }
  // A frame drawn once the buttons' tints have faded to their states' colours.
  UiDrawList Build(const CanvasMapping& m) {
    BuildNow(m);
    world.time().realtime += 1;
    return BuildNow(m);
  }

  World world;
  GameObject* canvas;
  int clicks = 0;
};

TEST_F(UiDrawListTest, AButtonIsDrawnAtItsRectInTheTintOfItsStateAndClicksOnPressAndRelease) {
  Button* button = MakeButton({400, 300, 200, 100}, {0.2f, 0.4f, 1, 1});
  CanvasMapping m = CanvasMapping::Fit(1920, 1080);
  auto sdl = [&](Vector2 canvasPoint) {  // SDL's window pixels have their origin top left
    Vector2 w = m.CanvasToWindow(canvasPoint);
    return Vector2{w.x, m.windowHeight - w.y};
  };
  Vector2 inside = sdl({500, 350}), outside = sdl({900, 900});
  struct Step {
    const char* what;
    UiPointerEvent kind;
    Vector2 at;
    float tint;  // the grey of the colour block's state
  };
  for (const Step& s :
       {Step{"normal", UiPointerEvent::Move, outside, 1}, Step{"hovered", UiPointerEvent::Move, inside, 0.8f},
        Step{"pressed", UiPointerEvent::Down, inside, 0.5f},
        Step{"pressed, pointer gone", UiPointerEvent::Move, outside, 1},
        Step{"pressed, pointer back", UiPointerEvent::Move, inside, 0.5f},
        Step{"released over it", UiPointerEvent::Up, inside, 0.8f}}) {
    SCOPED_TRACE(s.what);
    UiPointer(world, m, s.kind, s.at.x, s.at.y, kMousePointerId);
    UiDrawList dl = Build(m);
    Bounds b = BoundsOfColor(dl, {0.2f * s.tint, 0.4f * s.tint, s.tint, 1});
    ASSERT_GT(b.count, 0);
    EXPECT_NEAR(b.x0, 400, 0.01);
    EXPECT_NEAR(b.x1, 600, 0.01);
    EXPECT_NEAR(b.y0, 300, 0.01);
    EXPECT_NEAR(b.y1, 400, 0.01);
  }
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  EXPECT_GT(BoundsOfColor(Build(m), {0.08f, 0.16f, 0.4f, 0.5f}).count, 0);

  // A change of state cross-fades over the colour block's fade duration (0.1 s): halfway, half the tint.
  button->interactable = true;
  UiPointer(world, m, UiPointerEvent::Move, outside.x, outside.y, kMousePointerId);
  Build(m);
  UiPointer(world, m, UiPointerEvent::Move, inside.x, inside.y, kMousePointerId);
  EXPECT_GT(BoundsOfColor(BuildNow(m), {0.2f, 0.4f, 1, 1}).count, 0);  // the fade starts from normal
  world.time().realtime += 0.05;
  EXPECT_GT(BoundsOfColor(BuildNow(m), {0.2f * 0.9f, 0.4f * 0.9f, 0.9f, 1}).count, 0);
}

TEST_F(UiDrawListTest, HitTestsMatchTheDrawingInAWindowOfAnotherShape) {
  MakeButton({1700, 40, 200, 100}, {1, 0, 0, 1});
  // Square: the canvas is letterboxed, a scale of 1/1.92 with bars above and below.
  CanvasMapping m = CanvasMapping::Fit(1000, 1000);
  Bounds drawn = BoundsOfColor(Build(m), {1, 0, 0, 1});
  ASSERT_GT(drawn.count, 0);
  EXPECT_NEAR(drawn.x1 - drawn.x0, 200 / 1.92f, 0.01);
  EXPECT_GT(drawn.y0, m.offsetY);  // above the lower bar
  auto tap = [&](float wx, float wy) {
    float y = m.windowHeight - wy;
    UiPointer(world, m, UiPointerEvent::Down, wx, y, kMousePointerId);
    UiPointer(world, m, UiPointerEvent::Up, wx, y, kMousePointerId);
  };
  tap(drawn.x0 - 2, (drawn.y0 + drawn.y1) / 2);  // just left of what is drawn
  tap(drawn.x0 + 2, drawn.y1 + 2);               // just above it
  EXPECT_EQ(clicks, 0);
  tap(drawn.x0 + 2, drawn.y0 + 2);  // just inside its corner
  tap(drawn.x1 - 2, drawn.y1 - 2);  // and the opposite one
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiDrawListTest, StretchedBackdropsFillTheWholeWindowAroundTheCanvas) {
  auto* backdrop = world.CreateObject("Backdrop", canvas->transform());
  backdrop->AddComponent<RectTransform>()->SetStretch(true);
  backdrop->AddComponent<Image>()->color = {0, 0, 0.3f, 1};
  auto* inner = world.CreateObject("Inner", Element("Card", {100, 100, 400, 300})->transform());
  inner->AddComponent<RectTransform>()->SetStretch(true);  // over its card only
  inner->AddComponent<Image>()->color = {0, 0.3f, 0, 1};
  CanvasMapping m = CanvasMapping::Fit(900, 1200);  // tall: bars above and below the canvas
  UiDrawList dl = Build(m);
  Bounds b = BoundsOfColor(dl, {0, 0, 0.3f, 1});
  EXPECT_NEAR(b.x0, 0, 0.01);
  EXPECT_NEAR(b.y0, 0, 0.01);
  EXPECT_NEAR(b.x1, 900, 0.01);
  EXPECT_NEAR(b.y1, 1200, 0.01);
  Bounds card = BoundsOfColor(dl, {0, 0.3f, 0, 1});
  EXPECT_NEAR(card.x1 - card.x0, 400 * m.scale, 0.01);
}

TEST_F(UiDrawListTest, OnAPhoneWithInsetsCornerButtonsKeepClearAndFullScreenPanelsCoverEverything) {
  SafeInsets notch{120, 0, 0, 40};  // a notch on the left, a gesture bar at the bottom
  Screen::SetSize(2400, 1080);
  Screen::SetSafeInsets(notch);
  MakeButton({1700, 40, 200, 100}, {1, 0, 0, 1});  // 20 units from the right, 40 from the bottom
  auto* dim = Element("Dim", {0, 0, 1920, 1080});
  dim->AddComponent<Image>()->color = {0, 0, 0.3f, 0.5f};
  CanvasMapping m = CanvasMapping::Fit(2400, 1080, notch);
  UiDrawList dl = Build(m);
  Bounds button = BoundsOfColor(dl, {1, 0, 0, 1});
  EXPECT_NEAR(button.x1, 2400 - 20, 0.01);
  EXPECT_NEAR(button.y0, 40 + 40, 0.01);
  Bounds b = BoundsOfColor(dl, {0, 0, 0.3f, 0.5f});
  EXPECT_NEAR(b.x0, 0, 0.01);
  EXPECT_NEAR(b.y0, 0, 0.01);
  EXPECT_NEAR(b.x1, 2400, 0.01);
  EXPECT_NEAR(b.y1, 1080, 0.01);
}

TEST_F(UiDrawListTest, TextLiesInsideItsRectWhereItsAlignmentPutsIt) {
  auto* label = Element("Label", {200, 200, 600, 300})->AddComponent<Text>();
  label->text = "Play";
  label->fontSize = 60;
  CanvasMapping m = CanvasMapping::Fit(1920, 1080);
  struct Case {
    TextAnchor anchor;
    float cx, cy;  // where the glyphs' centre should be, roughly
  };
  for (const Case& c : {Case{TextAnchor::MiddleCenter, 500, 350}, Case{TextAnchor::UpperLeft, 260, 470},
                        Case{TextAnchor::LowerRight, 740, 230}}) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    label->alignment = c.anchor;
    Bounds g = GlyphBounds(Build(m));
    ASSERT_EQ(g.count, 4 * 6);  // four glyphs, two triangles each
    EXPECT_GE(g.x0, 200);
    EXPECT_LE(g.x1, 800);
    EXPECT_GE(g.y0, 200);
    EXPECT_LE(g.y1, 500);
    EXPECT_NEAR((g.x0 + g.x1) / 2, c.cx, 70);
    EXPECT_NEAR((g.y0 + g.y1) / 2, c.cy, 40);
    EXPECT_GT(g.y1 - g.y0, 30);  // capitals of a 60-unit font
  }

  // Words that do not fit on one line wrap, and every line keeps inside the width.
  label->alignment = TextAnchor::MiddleCenter;
  label->text = "Watch a video to unlock this car";
  label->fontSize = 48;
  label->gameObject()->GetComponent<RectTransform>()->SetRect({200, 200, 300, 300});
  Bounds g = GlyphBounds(Build(m));
  EXPECT_GE(g.x0, 200);
  EXPECT_LE(g.x1, 500);
  EXPECT_GT(g.y1 - g.y0, 100);  // more than two lines

  // Colour comes through to every glyph vertex; a disabled text draws nothing.
  label->color = {0.1f, 0.9f, 0.2f, 1};
  UiDrawList dl = Build(m);
  EXPECT_EQ(BoundsOfColor(dl, label->color).count, GlyphBounds(dl).count * 4 / 6);
  // Bytes that are not UTF-8 and characters the font lacks draw nothing, and the rest still draws.
  label->text =
      "A\xff\xe2\x82"
      "B\U0001F697";
  EXPECT_EQ(GlyphBounds(Build(m)).count, 2 * 6);
  label->SetEnabled(false);
  EXPECT_EQ(GlyphBounds(Build(m)).count, 0);
}

TEST_F(UiDrawListTest, FillsCutTheShapeAlongTheirMethod) {
  auto* image = Element("Bar", {100, 100, 400, 200})->AddComponent<Image>();
  image->color = {0, 1, 0, 1};
  image->SetFillAmount(0.25f);
  CanvasMapping m = CanvasMapping::Fit(1920, 1080);
  struct Case {
    FillMethod method;
    Bounds expect;
  };
  Bounds horizontal{100, 100, 200, 300}, vertical{100, 100, 500, 150}, radial{300, 200, 500, 300};
  for (const Case& c : {Case{FillMethod::Horizontal, horizontal}, Case{FillMethod::Vertical, vertical},
                        // a quarter turn clockwise from twelve o'clock: the upper right quarter
                        Case{FillMethod::Radial360, radial}}) {
    SCOPED_TRACE(static_cast<int>(c.method));
    image->fillMethod = c.method;
    Bounds b = BoundsOfColor(Build(m), image->color);
    EXPECT_NEAR(b.x0, c.expect.x0, 0.01);
    EXPECT_NEAR(b.y0, c.expect.y0, 0.01);
    EXPECT_NEAR(b.x1, c.expect.x1, 0.01);
    EXPECT_NEAR(b.y1, c.expect.y1, 0.01);
  }
  image->SetFillAmount(0);
  EXPECT_EQ(BoundsOfColor(Build(m), image->color).count, 0);

  // A circle keeps inside its rectangle's shorter side, centred.
  image->SetFillAmount(1);
  image->shape = ImageShape::Circle;
  Bounds b = BoundsOfColor(Build(m), image->color);
  EXPECT_NEAR(b.x0, 200, 0.5);
  EXPECT_NEAR(b.x1, 400, 0.5);
  EXPECT_NEAR(b.y1, 300, 0.5);
}

// A map's polygons are placed from the element's centre and cut to its rectangle, or to the circle in
// it: a road running far past the element ends at its edge, and what lies outside draws nothing.
TEST_F(UiDrawListTest, ShapesAreCutToTheirElement) {
  auto* layer = Element("Map", {100, 100, 400, 200})->AddComponent<ShapeLayer>();
  const Color road{0, 0, 1, 1}, away{1, 0, 0, 1};
  auto draw = [&] {
    layer->Clear();
    layer->Add(road) = {{-1000, -10}, {1000, -10}, {1000, 10}, {-1000, 10}};
    layer->Add(away) = {{150, 50}, {195, 50}, {195, 95}};  // in the rectangle's corner, outside the circle
    return Build(CanvasMapping::Fit(1920, 1080));
  };
  Bounds b = BoundsOfColor(draw(), road);
  EXPECT_NEAR(b.x0, 100, 0.01);
  EXPECT_NEAR(b.x1, 500, 0.01);
  EXPECT_NEAR(b.y0, 190, 0.01);
  EXPECT_NEAR(b.y1, 210, 0.01);
  EXPECT_GT(BoundsOfColor(draw(), away).count, 0);  // inside the rectangle

  layer->circular = true;
  UiDrawList dl = draw();
  b = BoundsOfColor(dl, road);
  EXPECT_NEAR(b.x0, 200, 0.5);
  EXPECT_NEAR(b.x1, 400, 0.5);
  EXPECT_EQ(BoundsOfColor(dl, away).count, 0);
}

TEST_F(UiDrawListTest, ASliderIsFilledUpToItsHandleAndFollowsADrag) {
  auto* obj = Element("Volume", {600, 500, 600, 60});
  auto* slider = obj->AddComponent<Slider>();
  slider->SetValue(0.5f);
  CanvasMapping m = CanvasMapping::Fit(1280, 720);
  auto handleX = [&] {
    Bounds b = BoundsOfColor(Build(m), slider->handleColor);
    return m.WindowToCanvas((b.x0 + b.x1) / 2, 0).x;
  };
  EXPECT_NEAR(handleX(), 900, 1);
  EXPECT_NEAR(m.WindowToCanvas(BoundsOfColor(Build(m), slider->fillColor).x1, 0).x, 900, 1);

  // Pressing on the track and dragging moves the value under the pointer.
  Vector2 from = m.CanvasToWindow({700, 530}), to = m.CanvasToWindow({1050, 540});
  UiPointer(world, m, UiPointerEvent::Down, from.x, m.windowHeight - from.y, 0);
  EXPECT_NEAR(slider->value(), 100.f / 600, 1e-3);
  UiPointer(world, m, UiPointerEvent::Move, to.x, m.windowHeight - to.y, 0);
  auto handleWidth = [&] {
    Bounds b = BoundsOfColor(Build(m), slider->handleColor);
    return b.x1 - b.x0;
  };
  float held = handleWidth();  // the handle grows while dragged
  UiPointer(world, m, UiPointerEvent::Up, to.x, m.windowHeight - to.y, 0);
  EXPECT_GT(held, handleWidth() * 1.1f);
  EXPECT_NEAR(slider->value(), 450.f / 600, 1e-3);
  EXPECT_NEAR(handleX(), 1050, 1);
}

TEST_F(UiDrawListTest, InactiveObjectsAndDisabledCanvasesDrawNothingAndCanvasesDrawInSortingOrder) {
  auto* below = Element("Below", {0, 0, 100, 100});
  below->AddComponent<Image>()->color = {1, 0, 0, 1};
  auto* top = world.CreateObject("Top");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  top->AddComponent<RectTransform>()->SetStretch(true);
  auto* overlay = world.CreateObject("Overlay", top->transform());
  overlay->AddComponent<RectTransform>()->SetRect({0, 0, 100, 100});
  overlay->AddComponent<Image>()->color = {0, 0, 1, 1};
  canvas->GetComponent<Canvas>()->sortingOrder = 10;  // now the first canvas lies on top

  CanvasMapping m = CanvasMapping::Fit(1920, 1080);
  UiDrawList dl = Build(m);
  auto firstVertexOf = [&](Color c) {
    for (size_t i = 0; i < dl.vertices.size(); ++i)
      if (dl.vertices[i].rgba == PackColor(c)) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(firstVertexOf({1, 0, 0, 1}), firstVertexOf({0, 0, 1, 1}));
  EXPECT_GE(firstVertexOf({0, 0, 1, 1}), 0);

  below->SetActive(false);
  top->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(Build(m).vertices.empty());
}

}  // namespace
}  // namespace freeride
