#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "ui_test_probe.h"

namespace freeride {
namespace {

using uitest::Calls;

class UiSliderTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::RegisterUiTestTypes(); }
  Slider* MakeSlider(float min, float max, bool whole = false) {
    auto* s = world.CreateObject("Slider")->AddComponent<Slider>();
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetWholeNumbers(whole);
    return s;
  }
  World world;
};

TEST_F(UiSliderTest, ValueIsClampedToTheRangeAndRoundedForWholeNumbers) {
  struct Case {
    float min, max;
    bool whole;
    float set, expected;
  };
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},     {0, 1, false, 7, 1},    {1, 1.3f, false, 0, 1},
      {1, 1.3f, false, 2, 1.3f},   {0, 10, true, 3.4f, 3},   {0, 10, true, 3.6f, 4}, {0, 10, true, 2.5f, 2},
      {0, 10, true, 99, 10},       {0, 1.5f, true, 1.5f, 1},  // rounding never leaves the range
      {1, 0, false, 5, 1},                                    // a reversed range still bounds the value
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "[" << c.min << ", " << c.max << "] whole=" << c.whole << " set " << c.set);
    Slider* s = MakeSlider(c.min, c.max, c.whole);
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expected);
  }
}

TEST_F(UiSliderTest, ListenersRunOnlyWhenASetChangesTheValue) {
  Slider* s = MakeSlider(0, 1);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  s->SetValue(0.5f);
  s->SetValue(0.5f);                // unchanged
  s->SetValue(2);                   // clamped to 1: a change
  s->SetValue(5);                   // clamped to 1 again: no change
  s->SetValueWithoutNotify(0.25f);  // changes quietly
  s->SetValue(NAN);                 // refused
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1}));
  EXPECT_FLOAT_EQ(s->value(), 0.25f);

  // A range change that moves the value notifies; one that does not stays quiet.
  s->SetMaxValue(0.75f);
  s->SetMinValue(0.5f);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.5f}));
}

TEST_F(UiSliderTest, AuthoredSliderClampsItsValueAndHandsItToPersistentCalls) {
  world.LoadSceneFromJson("S", R"({"objects": [
    {"name": "Handler", "components": [{"type": "UiTestProbe", "tag": "h"}]},
    {"name": "TyreSizeSlider", "components": [
      {"type": "Slider", "minValue": 1, "maxValue": 1.3, "value": 3,
       "onValueChanged": [
         {"target": "Handler", "type": "UiTestProbe", "op": "Level"},
         {"target": "Handler", "type": "UiTestProbe", "op": "Note", "arg": "fixed"}]}]}]})",
                          "S.json");
  Slider* s = world.Find("TyreSizeSlider")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(s->value(), 1.3f);
  s->onValueChanged.AddListener([](float v) { Calls().push_back(fmt::format("code {}", v)); });
  s->SetValue(1.25f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"h:level 1.25", "h:fixed", "code 1.25"}));
  // Bound operations reach SetValue too.
  EXPECT_TRUE(ComponentRegistry::Call(*s, "SetValue", 1.0f));
  EXPECT_FLOAT_EQ(s->value(), 1);
}

TEST_F(UiSliderTest, ListenersThatSetTheirOwnSliderAgainEndWithAWarning) {
  // Authored: the slider's own calls set it to two values in turn, so each set changes it again.
  world.LoadSceneFromJson("S", R"({"objects": [
    {"name": "Flip", "components": [
      {"type": "Slider", "onValueChanged": [
         {"target": "Flip", "type": "Slider", "op": "SetValue", "arg": 0.2},
         {"target": "Flip", "type": "Slider", "op": "SetValue", "arg": 0.8}]}]}]})",
                          "S.json");
  LogCapture log;
  Slider* flip = world.Find("Flip")->GetComponent<Slider>();
  std::vector<float> seen;
  flip->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  flip->SetValue(0.5f);
  EXPECT_FLOAT_EQ(flip->value(), 0.8f);
  EXPECT_EQ(seen, std::vector<float>{0.5f});    // told of the change that started the run only
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // one for each refused run
  EXPECT_TRUE(log.ContainsText("a listener changed the control it listens to"));

  // In code: two sliders that set each other, one of them mirrored.
  Slider* a = MakeSlider(0, 1);
  Slider* b = MakeSlider(0, 1);
  a->onValueChanged.AddListener([&](float v) { b->SetValue(v); });
  b->onValueChanged.AddListener([&](float v) { a->SetValue(1 - v); });
  a->SetValue(0.3f);
  EXPECT_FLOAT_EQ(a->value(), 0.7f);
  EXPECT_FLOAT_EQ(b->value(), 0.3f);
  // The guard is per run: the next change is passed on again.
  a->SetValue(0.1f);
  EXPECT_FLOAT_EQ(b->value(), 0.1f);
}

TEST_F(UiSliderTest, SlideIsRefusedWhenNoPlayerCouldMoveItAndADragMapsAlongTheRect) {
  Slider* s = MakeSlider(0, 10);
  std::string why;
  s->interactable = false;
  EXPECT_FALSE(s->Slide(4, &why));
  EXPECT_EQ(why, "not interactable");
  s->interactable = true;
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->Slide(4, &why));
  EXPECT_EQ(why, "inactive");
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->Slide(4, &why));
  EXPECT_FLOAT_EQ(s->value(), 4);

  // On a canvas, a drag along the slider's rectangle moves it: left edge minimum, right edge maximum.
  auto* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  s->transform()->SetParent(canvas->transform());
  s->gameObject()->AddComponent<RectTransform>()->SetRect({100, 100, 200, 20});
  std::string dragWhy;
  ASSERT_TRUE(EventSystem::Instance()->DragOn(*s->gameObject(), {150, 110}, {250, 110}, 4, &dragWhy))
      << dragWhy;
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
}

}  // namespace
}  // namespace freeride
