// Events as SDL delivers them (pushed into its queue, on the offscreen driver) reach the game: a mouse
// click on a button clicks it and moves Input's mouse, keys and controller buttons land in Input by SDL
// name, and the window's own keys come back as actions.
#include "platform/window/window_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "../ui/ui_test_probe.h"
#include "platform/input/input.h"
#include "platform/sdk/ads/ad_display.h"

namespace freeride {
namespace {

using uitest::Calls;

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Probe", "components": [{"type": "UiTestProbe", "tag": "menu"}]},
    {"name": "Play", "components": [{"type": "RectTransform", "rect": [810, 600, 300, 120]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Canvas/Probe", "type": "UiTestProbe", "op": "Ping"}]}]}]}]})";

void Push(SDL_Event e) {
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

TEST(WindowEventsTest, PointerKeysAndPadsReachTheGame) {
  uitest::RegisterUiTestTypes();
  std::string error;
  auto window = Window::Open({640, 360, true}, &error);
  ASSERT_NE(window, nullptr) << error;
  World world;
  world.LoadSceneFromJson("Menu", kScene, "Menu.json");
  WindowEvents events;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // The Play button's centre, (960, 660) on the canvas, is (320, 140) in a 640x360 window from the top.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 320, 140));
  Push(Mouse(SDL_MOUSEBUTTONUP, 320, 140));
  Push(Key(SDL_KEYDOWN, SDLK_w));
  Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Push(pad);
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = -32767;
  Push(axis);
  WindowActions actions = events.Poll(world, *window);
  EXPECT_EQ(Calls(), std::vector<std::string>{"menu:ping"});
  EXPECT_EQ(Input::mousePosition().x, 320);
  EXPECT_EQ(Input::mousePosition().y, 220) << "window pixels from the bottom";
  EXPECT_TRUE(Input::GetKey("W"));
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetPadButton("a"));
  EXPECT_FLOAT_EQ(Input::GetPadAxis("leftx"), -1);
  EXPECT_FALSE(actions.quit || actions.screenshot || actions.toggleFullscreen || actions.toggleFrameTimes);

  // A click beside the button clicks nothing; the window's keys are its own and never reach Input.
  Calls().clear();
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 20, 20));
  Push(Mouse(SDL_MOUSEBUTTONUP, 20, 20));
  Push(Key(SDL_KEYUP, SDLK_w));
  Push(Key(SDL_KEYDOWN, SDLK_F12));
  Push(Key(SDL_KEYDOWN, SDLK_F11));
  Push(Key(SDL_KEYDOWN, SDLK_F3));
  Push(Key(SDL_KEYDOWN, SDLK_F9));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  actions = events.Poll(world, *window);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(Input::GetKey("W"));
  EXPECT_FALSE(Input::GetKey("F12"));
  EXPECT_TRUE(actions.screenshot);
  EXPECT_TRUE(actions.toggleFullscreen);
  EXPECT_TRUE(actions.toggleFrameTimes);
  EXPECT_TRUE(actions.bugReport);
  EXPECT_TRUE(actions.quit);
}

SDL_Event WindowEvent(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Losing the focus or being minimised is the phone's home button: the game goes to the background and
// comes back with the focus. Behind a full-screen ad it stays in the background: the ad's end brings it back.
TEST(WindowEventsTest, FocusSendsTheGameToTheBackgroundAndBack) {
  std::string error;
  auto window = Window::Open({640, 360, true}, &error);
  ASSERT_NE(window, nullptr) << error;
  World world;
  WindowEvents events;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  for (SDL_WindowEventID away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    Push(WindowEvent(away));
    events.Poll(world, *window);
    EXPECT_TRUE(world.background()) << away;
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    events.Poll(world, *window);
    EXPECT_FALSE(world.background()) << away;
  }

  ASSERT_TRUE(AdDisplay::Instance()->Open("admob", "interstitial", nullptr));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  events.Poll(world, *window);
  EXPECT_TRUE(world.background()) << "the ad still covers the game";
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_FALSE(world.background());
}

}  // namespace
}  // namespace freeride
