/*
 * Loads small JSON scenes into a World, steps its frames and checks what the scene components did
 * to global settings, objects and ad calls. The fixture registers the component types first,
 * because the scenes name them as strings. Device state is static and outlives a World, so it is
 * reset before and after each test.
 */
#include <gtest/gtest.h>

#include "app/registration.h"
#include "flow/main_splash.h"
#include "helpers/recording_ad_gate.h"
#include "platform/device/device.h"
#include "platform/device/quality_settings.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"

namespace freeride {
namespace {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllComponents(*ComponentRegistry::Instance());
    Device::Reset();
  }
  void TearDown() override { Device::Reset(); }
};

TEST_F(FlowTest, QualityPresetFollowsSystemMemory) {
  // The switch lies between 4499 and 4500, and 4500 itself already gets preset 1. Only the first
  // element spells out std::pair, which fixes the type of the braces after it.
  for (auto [mb, preset] : {std::pair{4499, 0}, {4500, 1}, {1024, 0}, {8192, 1}}) {
    Device::SetSystemMemoryMB(mb);
    World world;
    world.LoadSceneFromJson(
        "Splash", R"({"objects": [{"name": "S", "components": [{"type": "MainSplash"}]}]})", "Splash.json");
    world.Step();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), preset) << mb << " MB";
  }
}

// Along x, DoorA covers 9 to 11, DoorB 10 to 12 and Wall -11 to -9. The player is 0.5 wide, so it
// reaches 0.25 to either side of its position.
const char* kDoors = R"({"objects": [
  {"name": "Player", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 2, 0.5]},
                                    {"type": "TriggerManager", "enterVehicleBtn": "Button"}]},
  {"name": "DoorA", "layer": "Door", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"name": "DoorB", "layer": "Door", "position": [11, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"name": "Wall", "layer": "Default", "position": [-10, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"name": "Button", "active": false}
]})";

TEST_F(FlowTest, DoorTriggerIgnoresOtherLayersAndKeepsNoCount) {
  World world;
  world.LoadSceneFromJson("GamePlay", kDoors, "GamePlay.json");
  GameObject* player = world.Find("Player");
  // The button starts inactive, so the lookup has to include inactive objects.
  GameObject* button = world.Find("Button", true);
  auto moveTo = [&](Vector3 p) {
    player->transform()->SetPosition(p);
    world.StepFrames(3);
  };
  moveTo({-10, 0, 0});
  EXPECT_FALSE(button->activeSelf()) << "a collider on another layer shows nothing";
  moveTo({10.5f, 0, 0});  // inside both doors
  EXPECT_TRUE(button->activeSelf());
  // The player now covers 11.55 to 12.05, past DoorA's edge at 11 but still overlapping DoorB up
  // to 12.
  moveTo({11.8f, 0, 0});  // out of A, still in B: no count, so the button hides
  EXPECT_FALSE(button->activeSelf());
  moveTo({30, 0, 0});  // leaving B while hidden hides it again, harmlessly
  EXPECT_FALSE(button->activeSelf());
}

TEST_F(FlowTest, EveryWayOutOfThePausePanelRestoresTime) {
  for (const char* exit : {"Resume", "Restart", "Menu"}) {
    World world;
    RecordingAdGate& gate = RecordingAdGate::Install();
    world.LoadSceneFromJson(
        "GamePlay",
        R"({"objects": [{"name": "UI", "components": [{"type": "UIManager", "pausePanel": "Panel"}]},
                                                       {"name": "Panel", "active": false}]})",
        "GamePlay.json");
    // UIManager is the only component the scene lists here, yet it sits at index 1, behind one the
    // object already has.
    Component* ui = world.Find("UI")->components()[1].get();
    ComponentRegistry::Call(*ui, "Pause", {});
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(world.Find("Panel", true)->activeSelf());
    ComponentRegistry::Call(*ui, exit, {});
    EXPECT_EQ(Time::timeScale(), 1) << exit;
    // Comparing the whole list after pause and exit makes an extra, dropped or reordered ad call
    // fail.
    EXPECT_EQ(gate.calls, (std::vector<std::string>{"ShowInterstitial CanShowInterstitial false pause_btn",
                                                    "ShowAdaptiveBanner", "HideAdaptiveBanner"}))
        << exit;
  }
}

}  // namespace
}  // namespace freeride
