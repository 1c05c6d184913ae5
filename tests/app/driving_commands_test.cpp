#include <gtest/gtest.h>

#include <string>

#include "app/script.h"
#include "app/session.h"
#include "platform/engine/temp_dir.h"
#include "platform/sdk/ads/ad_display.h"

namespace freeride {
namespace {

class DrivingCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionOptions options;
    options.dataDir = dir.path();
    session = std::make_unique<Session>(options);
    session->Boot();
    Run("fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\nframes 2\n");
  }
  void Run(const std::string& script) {
    for (const ScriptLine& line : ParseScript(script)) session->Execute(line);
  }
  // What the line throws: "" when it passes, else "failed: ..." or "bad: ...".
  std::string Outcome(const std::string& line) {
    try {
      Run(line + "\n");
    } catch (const ExpectationFailed& e) {
      return std::string("failed: ") + e.what();
    } catch (const ScriptError& e) {
      return std::string("bad: ") + e.what();
    }
    return "";
  }

  TempDir dir{"freeride-driving-commands"};
  std::unique_ptr<Session> session;
};

TEST_F(DrivingCommandsTest, NearAndGroundedJudgeWhereThingsAreAndBadLinesAreRefused) {
  // The player stands 4 m from the car, both on the ground.
  EXPECT_EQ(Outcome("expect near Player Car0 4"), "");
  EXPECT_EQ(Outcome("expect near Player Car0 3.9"),
            "failed: expected Player within 3.9 m of Car0, found 4 m");
  EXPECT_EQ(Outcome("expect grounded Player"), "");
  EXPECT_EQ(Outcome("expect grounded Car0"), "");
  // Lifted clear of the ground, the car has no wheel on anything; a crate in the air stands on nothing.
  Run("move Car0 4 3 6\nmove Crate 20 5 -5\n");
  EXPECT_EQ(Outcome("expect grounded Car0"), "failed: expected Car0 on the ground, found it in the air");
  EXPECT_EQ(Outcome("expect grounded Crate"), "failed: expected Crate on the ground, found it in the air");
  Run("move Crate 20 0.5 -5\n");  // its box's bottom on the ground
  EXPECT_EQ(Outcome("expect grounded Crate"), "");

  const char* bad[][2] = {
      {"expect near Player Car0", "bad: expect near NAME NAME METRES"},
      {"expect near Player Car0 -1", "bad: '-1' is not a distance in metres"},
      {"expect near Player Car0 far", "bad: 'far' is not a distance in metres"},
      {"expect near Player Nobody 1", "bad: unknown object 'Nobody'"},
      {"expect grounded", "bad: expect grounded NAME"},
      {"key W", "bad: key NAME down|up"},
      {"key W pressed", "bad: key NAME down|up"},
      {"key \"\" down", "bad: a key is named as the window names it: W, Space, \"Left Shift\""},
  };
  for (auto& [line, want] : bad) EXPECT_EQ(Outcome(line), want) << line;
}

// No player can touch the game through a full-screen ad, also once back in the app with the ad still up,
// so neither can a script: the ad is finished first, then the game's controls answer again.
TEST_F(DrivingCommandsTest, TouchesUnderAFullScreenAdAreRefused) {
  ASSERT_TRUE(AdDisplay::Instance()->Open("admob", "interstitial", nullptr));
  Run("foreground\n");
  const char* refused[][2] = {
      {"tap PauseButton", "bad: cannot tap: a full-screen ad covers the game (close it first)"},
      {"drag TouchArea 900 300 1000 300",
       "bad: cannot drag: a full-screen ad covers the game (close it first)"},
      {"mouse down 900 300", "bad: cannot mouse: a full-screen ad covers the game (close it first)"},
  };
  for (auto& [line, want] : refused) EXPECT_EQ(Outcome(line), want) << line;
  EXPECT_EQ(Outcome("expect active PausePanel false"), "");
  Run("ad close\n");
  EXPECT_EQ(Outcome("tap PauseButton"), "");
  EXPECT_EQ(Outcome("expect active PausePanel true"), "");
}

}  // namespace
}  // namespace freeride
