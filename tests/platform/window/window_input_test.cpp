// A game controller under a full-screen ad: its buttons and sticks reach the ad, not the game, also once
// the app is in front again with the ad still up, and nothing stays held for after the ad.
#include "platform/window/window_input.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/sdk/ads/ad_display.h"

namespace freeride {
namespace {

// A button is down at any value but 0; an axis reads the value.
WindowInput Pad(WindowInput::Kind kind, const char* name, float value) {
  WindowInput in;
  in.kind = kind;
  in.name = name;
  in.down = value != 0;
  in.value = value;
  return in;
}
WindowInput Button(const char* name, bool down) {
  return Pad(WindowInput::Kind::PadButton, name, down ? 1.f : 0.f);
}
WindowInput Axis(const char* name, float value) {
  return Pad(WindowInput::Kind::PadAxis, name, value);
}

TEST(WindowInputTest, APadUnderAnAdReachesOnlyTheAd) {
  World world;
  WindowInputs inputs;
  inputs.Apply(world, Button("a", true));  // held from before the ad
  inputs.Apply(world, Axis("leftx", -0.8f));
  inputs.Apply(world, Axis("triggerright", 1));
  ASSERT_TRUE(AdDisplay::Instance()->Open("admob", "interstitial", nullptr));
  world.SetBackground(false);  // back in the app, the ad still up

  // Enter or leave, reset and camera: no press reaches the game, not even on the next frame.
  for (const char* name : {"y", "x", "back"}) {
    inputs.Apply(world, Button(name, true));
    EXPECT_FALSE(Input::GetPadButton(name)) << name;
    EXPECT_FALSE(Input::GetPadButtonDown(name)) << name;
  }
  // The sticks only come back toward rest: pushed further or across the centre they stay where they were.
  const std::pair<float, float> stick[] = {
      {-1, -0.8f}, {-0.3f, -0.3f}, {-0.6f, -0.3f}, {0.5f, 0}, {-0.5f, 0}};
  for (auto [pushed, reads] : stick) {
    inputs.Apply(world, Axis("leftx", pushed));
    EXPECT_FLOAT_EQ(Input::GetPadAxis("leftx"), reads) << pushed;
  }
  inputs.Apply(world, Axis("righty", 1));
  EXPECT_EQ(Input::GetPadAxis("righty"), 0);
  inputs.Apply(world, Axis("triggerright", 0.4f));
  EXPECT_FLOAT_EQ(Input::GetPadAxis("triggerright"), 0.4f);
  // A release passes, so the button held from before does not stay held across the ad.
  inputs.Apply(world, Button("a", false));
  EXPECT_FALSE(Input::GetPadButton("a"));
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen()) << "the back button does nothing before the ad can close";
}

// The pad's back button is the phone's back key: it closes an ad that can be closed, and the game does not
// see that press once the ad is gone; the next press is the game's again.
TEST(WindowInputTest, ThePadsBackButtonClosesAClosableAd) {
  World world;
  WindowInputs inputs;
  bool closed = false;
  ASSERT_TRUE(AdDisplay::Instance()->Open("admob", "app-open", [&](AdOutcome) { closed = true; }));
  inputs.Apply(world, Button("back", true));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Input::GetPadButton("back"));
  inputs.Apply(world, Button("back", false));
  inputs.Apply(world, Button("back", true));
  inputs.Apply(world, Axis("leftx", -1));
  EXPECT_TRUE(Input::GetPadButtonDown("back"));
  EXPECT_EQ(Input::GetPadAxis("leftx"), -1);
}

}  // namespace
}  // namespace freeride
