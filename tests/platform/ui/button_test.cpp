/*
 * Loads a small menu scene from JSON and checks how a Button behaves when clicked, copied,
 * recoloured and loaded from bad data. The fixture keeps a pointer to the scene's one button, and
 * each test changes or clicks it directly, without going through pointer events. Authored calls
 * reach the probe on Handler and listeners added in code are lambdas; both can write to the shared
 * Calls() log, so comparing that log shows what ran and in which order. The first test reads the
 * log without clearing it, so it needs the log to be empty when it starts.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/ui/canvas.h"
#include "ui_test_probe.h"

namespace freeride {
namespace {

using uitest::Calls;

// Panel starts inactive so that the authored SetActive leaves a visible trace, and that call sits
// between two logged ones. The colours come in both notations, a hex string and a three-number
// array, and the other keys are left out on purpose so that their defaults can be checked.
constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
    {"name": "Handler", "components": [{"type": "UiTestProbe", "tag": "menu"}]},
    {"name": "Panel", "active": false},
    {"name": "PlayButton", "components": [
      {"type": "Button",
       "onClick": [
         {"target": "Menu/Handler", "type": "UiTestProbe", "op": "Note", "arg": "first"},
         {"target": "Menu/Panel", "op": "SetActive", "arg": true},
         {"target": "Menu/Handler", "type": "UiTestProbe", "op": "Ping"}],
       "colors": {"normalColor": "#FF0000", "selectedColor": [0, 1, 0], "fadeDuration": 0.25}}]}]}]})";

class UiButtonTest : public ::testing::Test {
 protected:
  // The types are registered before the load because the scene refers to UiTestProbe by name.
  void SetUp() override {
    uitest::RegisterUiTestTypes();
    world.LoadSceneFromJson("Menu", kMenuScene, "Menu.json");
    button = world.Find("PlayButton")->GetComponent<Button>();
  }
  World world;
  // Belongs to the world, which is built anew with the fixture for each test, so listeners do not
  // carry over.
  Button* button = nullptr;
};

TEST_F(UiButtonTest, ClickRunsAuthoredCallsThenCodeListenersInOrder) {
  ASSERT_NE(button, nullptr);
  button->onClick.AddListener([] { Calls().push_back("code:1"); });
  // Keeps the returned id so that only the middle listener is removed; the expected log then also
  // shows that the remaining two keep their order.
  int second = button->onClick.AddListener([] { Calls().push_back("code:2"); });
  button->onClick.AddListener([] { Calls().push_back("code:3"); });
  button->onClick.RemoveListener(second);

  std::string why;
  ASSERT_TRUE(button->Click(&why)) << why;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"menu:first", "menu:ping", "code:1", "code:3"}));
  EXPECT_TRUE(world.Find("Panel")->activeSelf());  // the authored SetActive ran between them

  // RemoveAllListeners leaves the authored calls.
  Calls().clear();
  button->onClick.RemoveAllListeners();
  button->Click();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"menu:first", "menu:ping"}));

  // A copy keeps the authored calls, not the ones added in code.
  Calls().clear();
  // Added after the clearing above, so the original does hold a code listener that the copy could
  // wrongly take over.
  button->onClick.AddListener([] { Calls().push_back("code:original"); });
  GameObject* copy = world.Instantiate(*button->gameObject(), world.Find("Menu")->transform());
  copy->GetComponent<Button>()->Click();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"menu:first", "menu:ping"}));
}

// Each case breaks one condition, expects the refusal with its reason, and repairs it before the
// next case. The last click succeeds only if each repair worked.
TEST_F(UiButtonTest, ClickIsRefusedWithAReasonAndRunsNothing) {
  int runs = 0;
  button->onClick.AddListener([&] { ++runs; });
  GameObject* obj = button->gameObject();
  Canvas* canvas = world.Find("Menu")->GetComponent<Canvas>();
  struct Case {
    const char* name;
    std::function<void()> breakIt, fixIt;
    const char* reason;
  };
  // Turning Menu back on passes true to Find, because the object is inactive at that moment.
  std::vector<Case> cases = {
      {"object inactive", [&] { obj->SetActive(false); }, [&] { obj->SetActive(true); }, "inactive"},
      {"parent inactive", [&] { world.Find("Menu")->SetActive(false); },
       [&] { world.Find("Menu", true)->SetActive(true); }, "inactive"},
      {"button disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }, "inactive"},
      {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; },
       "not interactable"},
      {"canvas disabled", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); },
       "hidden by a disabled canvas"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calls().clear();
    c.breakIt();
    // Fresh for each case, so a reason left from the previous one cannot pass the check.
    std::string why;
    EXPECT_FALSE(button->Click(&why));
    EXPECT_EQ(why, c.reason);
    // Covers the authored calls; the code listener is counted separately in runs.
    EXPECT_TRUE(Calls().empty());
    c.fixIt();
  }
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(runs, 1);
}

TEST_F(UiButtonTest, ColourBlockIsReadAndWrittenBackWhole) {
  ColorBlock authored = button->colors();
  // Neither notation in the scene gives an alpha, and both colours come out with alpha 1.
  EXPECT_EQ(authored.normalColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(authored.selectedColor, (Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(authored.fadeDuration, 0.25f);
  // Keys the scene left out keep their defaults.
  EXPECT_EQ(authored.pressedColor, ColorBlock{}.pressedColor);
  EXPECT_EQ(authored.disabledColor, ColorBlock{}.disabledColor);
  EXPECT_FLOAT_EQ(authored.colorMultiplier, 1);

  // A block read out is a copy until written back; writing back changes only what was changed.
  ColorBlock block = button->colors();
  block.normalColor = Color::green();
  EXPECT_EQ(button->colors().normalColor, (Color{1, 0, 0, 1}));
  button->SetColors(block);
  ColorBlock now = button->colors();
  EXPECT_EQ(now.normalColor, Color::green());
  // Built from the authored block with one field changed, so the comparison of whole blocks
  // catches any other field that the write altered.
  ColorBlock expected = authored;
  expected.normalColor = Color::green();
  EXPECT_EQ(now, expected);
}

TEST_F(UiButtonTest, BadButtonDataIsALoadErrorNamingTheField) {
  struct Case {
    const char* button;
    const char* message;
  };
  const Case cases[] = {
      {R"({"type": "Button", "colors": {"normalColour": [1, 1, 1]}})",
       "Bad.json: A: Button.colors: normalColour: unknown key"},
      {R"({"type": "Button", "colors": {"colorMultiplier": 9}})",
       "Bad.json: A: Button.colors: colorMultiplier: expected 1 to 5"},
      {R"({"type": "Button", "colors": [1, 1, 1]})",
       "Bad.json: A: Button.colors: expected an object of tint colours"},
      // A click hands over no value: a float operation needs its argument authored.
      {R"({"type": "Button", "onClick": [{"target": "A", "type": "UiTestProbe", "op": "Level"}]})",
       "Bad.json: A: Button.onClick: [0]: UiTestProbe.Level needs an argument"},
      {R"({"type": "Button", "onClick": [{"target": "A", "type": "UiTestProbe", "op": "Nope"}]})",
       "Bad.json: A: Button.onClick: unknown operation 'Nope' on UiTestProbe"},
  };
  for (auto& c : cases) {
    // Puts a UiTestProbe on the same object as the button, so the onClick cases find their target
    // and fail only on the operation or its argument.
    std::string json = std::string(R"({"objects": [{"name": "A", "components": [{"type": "UiTestProbe"}, )") +
                       c.button + "]}]}";
    try {
      world.LoadSceneFromJson("Bad", json, "Bad.json");
      // Reached only when the bad scene loads; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "loaded: " << c.button;
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(UiButtonTest, AThrowingListenerIsReportedAndTheOthersStillRun) {
  // Created before the click so that it is there to receive the error.
  LogCapture log;
  button->onClick.AddListener([] { throw std::runtime_error("boom"); });
  button->onClick.AddListener([] { Calls().push_back("code:after"); });
  EXPECT_TRUE(button->Click());
  // The authored calls log first, so the last entry being this one shows that the exception did
  // not stop the listener after it.
  EXPECT_EQ(Calls().back(), "code:after");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI listener failed: boom"));
}

}  // namespace
}  // namespace freeride
