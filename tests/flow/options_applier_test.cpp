#include "flow/options_applier.h"

#include <gtest/gtest.h>

#include "app/boot.h"
#include "platform/engine/game_object.h"

namespace freeride {
namespace {

// The gameplay scene starts with the stored options in its camera, its controls and its touch set.
TEST(OptionsApplierTest, GamePlayStartsWithTheStoredOptions) {
  BootOptions options;
  options.firstScene = "GamePlay";
  auto world = BootWorld(options, [](World& w) {
    w.prefs().SetInt("TouchSteering", 2);
    w.prefs().SetFloat("SteeringSensitivity", 0.5f);
    w.prefs().SetFloat("CameraSensitivity", 1.5f);
  });
  world->StepFrames(2);
  EXPECT_FLOAT_EQ(world->Find("Main Camera")->GetComponent<OrbitCamera>()->sensitivity, 1.5f);
  EXPECT_FLOAT_EQ(world->Find("PlayerInput")->GetComponent<PlayerControls>()->touchSteering, 0.5f);
  EXPECT_TRUE(world->Find("TiltSteering", true)->activeSelf());
  for (const char* hidden : {"SteerLeftButton", "SteerRightButton", "SteeringWheel"})
    EXPECT_FALSE(world->Find(hidden, true)->activeSelf()) << hidden;
}

}  // namespace
}  // namespace freeride
