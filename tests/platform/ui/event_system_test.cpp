/*
 * Feeds pointer positions straight into the EventSystem and checks which element receives what. A
 * press finds the topmost hit element, goes up to the nearest handler, and is remembered under its
 * pointer id; later drags and the release with that id go to the pressed element, wherever the
 * pointer is by then. A gesture therefore has to be sent as down, drags and up with one id. The
 * fixture builds canvases and elements from plain rectangles, and PointerProbe keeps a copy of
 * each event so the tests can compare them afterwards.
 */
#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "ui_test_probe.h"

namespace freeride {
namespace {

// Records every pointer event it receives.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IDragHandler,
                     public IPointerUpHandler {
 public:
  struct Event {
    std::string kind;
    PointerEventData data;
  };
  std::vector<Event> events;
  // Runs inside the dispatch of the down event, after it was recorded, so a test can hide or
  // destroy the element in the middle of a gesture.
  std::function<void()> onDown;
  void OnPointerDown(const PointerEventData& e) override {
    events.push_back({"down", e});
    if (onDown) onDown();
  }
  void OnDrag(const PointerEventData& e) override { events.push_back({"drag", e}); }
  void OnPointerUp(const PointerEventData& e) override { events.push_back({"up", e}); }
  static void Describe(TypeTable<PointerProbe>&) {}
};

class UiEventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::RegisterUiTestTypes();
    ComponentRegistry::Instance()->Register<PointerProbe>("UiTestPointerProbe");
  }
  // The trailing underscore matters: a member named Canvas would hide the component type used in
  // the body. Canvases built without a sorting order all share order 0.
  GameObject* Canvas_(const std::string& name, int sortingOrder = 0) {
    auto* obj = world.CreateObject(name);
    obj->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    obj->AddComponent<RectTransform>()->SetStretch(true);
    return obj;
  }
  // The Image is what makes the element hittable; switching off its raycastTarget lets the pointer
  // through to what lies beneath.
  GameObject* Element(const std::string& name, GameObject* parent, Rect rect) {
    auto* obj = world.CreateObject(name, parent->transform());
    obj->AddComponent<RectTransform>()->SetRect(rect);
    obj->AddComponent<Image>();
    return obj;
  }
  // Kept apart from Element so that a test can also have elements that take the pointer but handle
  // nothing.
  PointerProbe* Probe(GameObject* obj) { return obj->AddComponent<PointerProbe>(); }
  EventSystem& events() { return *EventSystem::Instance(); }
  World world;
};

TEST_F(UiEventSystemTest, EventsReachTheTopMostElementWithPositionDeltaAndPointerId) {
  auto* canvas = Canvas_("Hud");
  PointerProbe* back = Probe(Element("Back", canvas, {0, 0, 1000, 1000}));
  // Overlaps Back, so the press at (200, 150) lies inside both and only the stacking order
  // decides.
  PointerProbe* front = Probe(Element("TouchArea", canvas, {100, 100, 400, 400}));

  events().PointerDown({200, 150}, 3);
  events().Drag({212, 145}, 3);
  events().Drag({212, 145}, 3);  // a finger held still sends nothing
  events().Drag({230, 160}, 3);
  events().PointerUp({900, 900}, 3);  // released outside: the up still goes to the pressed element

  EXPECT_TRUE(back->events.empty());
  // One down, two drags and one up; the repeated position would have made it five.
  ASSERT_EQ(front->events.size(), 4u);
  auto& e = front->events;
  EXPECT_EQ(e[0].kind, "down");
  EXPECT_EQ(e[0].data.position, (Vector2{200, 150}));
  EXPECT_EQ(e[0].data.pointerId, 3);
  EXPECT_EQ(e[1].kind, "drag");
  EXPECT_EQ(e[1].data.delta, (Vector2{12, -5}));
  // Measured from the previous drag, not from the press: (230 - 212, 160 - 145).
  EXPECT_EQ(e[2].data.delta, (Vector2{18, 15}));
  EXPECT_EQ(e[2].data.pressPosition, (Vector2{200, 150}));
  EXPECT_EQ(e[3].kind, "up");
  EXPECT_EQ(e[3].data.position, (Vector2{900, 900}));
  EXPECT_FALSE(events().IsPressed(3));

  // Outside the front element the back one takes the pointer.
  events().PointerDown({50, 50});
  ASSERT_EQ(back->events.size(), 1u);
  EXPECT_EQ(back->events[0].data.pointerId, kMousePointerId);
}

TEST_F(UiEventSystemTest, StackingOrderActivityAndCanvasesDecideWhatIsHit) {
  auto* low = Canvas_("Low");
  auto* high = Canvas_("High");
  auto* parent = Element("Parent", low, {0, 0, 500, 500});
  auto* child = Element("Child", parent, {0, 0, 100, 100});
  auto* later = Element("Later", low, {400, 400, 200, 200});
  // Low and High both start with sorting order 0, and High is the canvas created later.
  // UnderOverlay has the same rectangle but is created after Overlay, so creation order among
  // elements does not decide between canvases.
  auto* overlay = Element("Overlay", high, {800, 0, 200, 200});
  auto* under = Element("UnderOverlay", low, {800, 0, 200, 200});
  auto* plain = world.CreateObject("NoCanvas");
  plain->AddComponent<RectTransform>()->SetRect({1500, 0, 100, 100});
  plain->AddComponent<Image>();

  struct Case {
    Vector2 at;
    GameObject* expected;
  };
  auto check = [&](std::vector<Case> cases, const char* when) {
    for (auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << when << " at (" << c.at.x << ", " << c.at.y << ")");
      EXPECT_EQ(events().RaycastTop(c.at), c.expected);
    }
  };
  // The points are chosen in overlaps: (450, 450) lies in Parent, which ends at 500, and in Later,
  // which starts at 400. Child spans x from 0 to 100 with 100 itself excluded, so (100, 50) falls
  // through to Parent.
  check({{{50, 50}, child},    // a deeper child lies over its parent
         {{450, 450}, later},  // a later sibling over an earlier one
         {{200, 200}, parent},
         {{100, 50}, parent},    // right and top edges are outside
         {{850, 50}, overlay},   // higher sorting order wins over hierarchy order
         {{1550, 50}, nullptr},  // nothing outside a canvas is drawn
         {{1900, 1000}, nullptr}},
        "as built");

  // Three independent ways of leaving the hit test: a disabled canvas, an inactive object and an
  // image that is no raycast target. Each must uncover the element below it.
  high->GetComponent<Canvas>()->SetEnabled(false);
  child->SetActive(false);
  later->GetComponent<Image>()->raycastTarget = false;
  check({{{850, 50}, under}, {{50, 50}, parent}, {{450, 450}, parent}}, "changed");
  // The canvas is enabled again, so only its order of -1 against Low's 0 now keeps Overlay
  // beneath.
  high->GetComponent<Canvas>()->sortingOrder = -1;
  high->GetComponent<Canvas>()->SetEnabled(true);
  check({{{850, 50}, under}}, "overlay sorted below");
  (void)overlay;
}

TEST_F(UiEventSystemTest, EventsBubbleToTheNearestHandlerAndClicksNeedPressAndReleaseOnIt) {
  auto* canvas = Canvas_("Hud");
  auto* buttonObj = Element("PauseButton", canvas, {0, 0, 200, 100});
  auto* button = buttonObj->AddComponent<Button>();
  Element("Label", buttonObj, {20, 20, 100, 50});  // an image on top that handles nothing
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  events().PointerDown({30, 30});  // on the label: bubbles up to the button
  // Label ends at x = 120, so the press hits the label and this release hits the button's own
  // image. The click still counts because both lead to the same handler.
  events().PointerUp({150, 50});   // still on the button
  EXPECT_EQ(clicks, 1);
  events().PointerDown({30, 30});
  events().PointerUp({500, 500});  // released elsewhere
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  events().PointerDown({30, 30});
  events().PointerUp({30, 30});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventSystemTest, AnElementHiddenOrDestroyedMidGestureGetsNothingMore) {
  auto* canvas = Canvas_("Hud");
  auto* panel = Element("Panel", canvas, {0, 0, 500, 500});
  PointerProbe* probe = Probe(panel);
  // The probe stores the down before it hides the panel, which is why exactly one event is
  // expected below.
  probe->onDown = [panel] { panel->SetActive(false); };
  events().PointerDown({10, 10}, 0);
  events().Drag({20, 20}, 0);
  events().PointerUp({20, 20}, 0);
  EXPECT_EQ(probe->events.size(), 1u);

  panel->SetActive(true);
  probe->onDown = [this, panel] { world.Destroy(panel); };
  events().PointerDown({10, 10}, 1);
  // After this step both panel and probe point to a destroyed object, so the remaining checks ask
  // only the event system.
  world.Step();  // the panel is gone at the end of the frame
  events().Drag({30, 30}, 1);
  events().PointerUp({30, 30}, 1);
  // The release clears the press even though its target no longer exists.
  EXPECT_FALSE(events().IsPressed(1));
  EXPECT_EQ(events().RaycastTop({10, 10}), nullptr);
}

TEST_F(UiEventSystemTest, DragOnRunsAWholeGestureOrSaysWhyNot) {
  auto* canvas = Canvas_("Hud");
  auto* area = Element("TouchArea", canvas, {0, 0, 960, 1080});
  PointerProbe* probe = Probe(area);
  auto* cover = Element("Cover", canvas, {0, 0, 100, 100});

  std::string why;
  ASSERT_TRUE(events().DragOn(*area, {200, 200}, {300, 100}, 4, &why)) << why;
  // A down, four drags for the four steps, and an up. Each drag covers a quarter of the way, (100
  // / 4, -100 / 4) = (25, -25), and the last one lands exactly on the end point.
  ASSERT_EQ(probe->events.size(), 6u);
  EXPECT_EQ(probe->events[0].kind, "down");
  EXPECT_EQ(probe->events[1].data.delta, (Vector2{25, -25}));
  EXPECT_EQ(probe->events[4].data.position, (Vector2{300, 100}));
  EXPECT_EQ(probe->events[5].kind, "up");

  probe->events.clear();
  // Cover is a later sibling over the first 100 units, so it would take the press instead of the
  // area.
  EXPECT_FALSE(events().DragOn(*area, {50, 50}, {300, 100}, 4, &why));
  EXPECT_EQ(why, "'Cover' takes the pointer at (50, 50)");
  EXPECT_FALSE(events().DragOn(*area, {1500, 50}, {300, 100}, 4, &why));
  EXPECT_EQ(why, "nothing takes the pointer at (1500, 50)");
  area->SetActive(false);
  EXPECT_FALSE(events().DragOn(*area, {200, 200}, {300, 100}, 4, &why));
  EXPECT_EQ(why, "inactive");
  // The list was cleared before the three refused calls, so being empty shows that none of them
  // sent even a down.
  EXPECT_TRUE(probe->events.empty());
  (void)cover;
}

TEST_F(UiEventSystemTest, PointerOverUiForTheMouseAndForATouch) {
  auto* canvas = Canvas_("Hud");
  Element("PauseButton", canvas, {0, 900, 200, 180});
  auto* hidden = Element("Decoration", canvas, {1000, 0, 200, 200});
  hidden->GetComponent<Image>()->raycastTarget = false;

  Input::SetMousePosition({100, 1000});
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  Input::SetMousePosition({1100, 100});
  EXPECT_FALSE(EventSystem::IsPointerOverUI());

  // The mouse still rests on Decoration, which takes no pointer, so a true answer for finger 7 can
  // only come from the finger's own position.
  Input::BeginTouch(4, {1100, 100});
  Input::BeginTouch(7, {50, 950});
  EXPECT_FALSE(EventSystem::IsPointerOverUI(4));
  EXPECT_TRUE(EventSystem::IsPointerOverUI(7));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(9));  // no such finger
  Input::EndTouch(7);
  // The ended touch is checked after a frame has passed, by which time its id counts as unknown,
  // like finger 9.
  world.Step();
  EXPECT_FALSE(EventSystem::IsPointerOverUI(7));
}

TEST_F(UiEventSystemTest, RectanglesStretchOverTheirParentOrTheScreenAndMoveByTheirPivot) {
  // At a height of 1080 one canvas unit is one pixel, so the width exceeds the 1920 reference by
  // 480, half of it on each side.
  Screen::SetSize(2400, 1080);  // 20:9: the canvas reaches 240 units past the reference on each side
  auto* canvas = Canvas_("Hud");
  EXPECT_EQ(canvas->GetComponent<RectTransform>()->screenRect(), (Rect{-240, 0, 2400, 1080}));
  auto* panel = Element("Panel", canvas, {100, 100, 300, 200});
  auto* fill = world.CreateObject("Fill", panel->transform())->AddComponent<RectTransform>();
  fill->SetStretch(true);
  // Fill has no rectangle of its own and takes the panel's, including its shift from x = 100 to
  // 100 - 240 = -140.
  EXPECT_EQ(fill->screenRect(), (Rect{-140, 100, 300, 200}));  // the panel keeps to the left edge

  auto* pointer = panel->GetComponent<RectTransform>();
  pointer->SetPosition({640, 360, 0});
  // The position sets the pivot, here the centre: 640 - 300 / 2 = 490 and 360 - 200 / 2 = 260. The
  // shift towards the left edge no longer applies once the element has been placed.
  EXPECT_EQ(pointer->screenRect(), (Rect{490, 260, 300, 200}));
  EXPECT_EQ(pointer->position(), (Vector3{640, 360, 0}));
  EXPECT_EQ(panel->transform()->position(), (Vector3{640, 360, 0}));

  // A negative width is rejected while the scene loads.
  EXPECT_THROW(world.LoadSceneFromJson("Bad", R"({"objects": [{"name": "A", "components": [
      {"type": "RectTransform", "rect": [0, 0, -5, 10]}]}]})",
                                       "Bad.json"),
               LoadError);
}

}  // namespace
}  // namespace freeride
