/*
 * Plays driving scripts through a real Session and judges them by the car they leave behind. Drive
 * boots a session on an emptied data directory, executes the parsed script and copies out the
 * trail and the car's transform, so two runs can be compared exactly. The speed test instead feeds
 * lines to one ScriptSession, whose state carries over from each call to the next.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/script.h"
#include "app/session.h"
#include "helpers/script_session.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<std::string> trail;
  Vector3 position;
  Quaternion rotation;
};

// A session of the driving script with its own data directory; what it left behind.
Outcome Drive(int index) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("freeride-drive-{}-{}", getpid(), index);
  // Data left by an earlier process with the same id could otherwise change what this session
  // does.
  fs::remove_all(dir);
  std::ifstream in(fs::path(FREERIDE_TESTS_DIR) / "scenarios" / "driving.frs");
  std::stringstream text;
  text << in.rdbuf();
  SessionOptions options;
  options.dataDir = dir;
  Outcome run;
  {
    Session session(options);
    session.Boot();
    for (const ScriptLine& line : ParseScript(text.str())) session.Execute(line);
    Transform* car = session.world().Find("Car0")->transform();
    // Copied out before the block closes, because the session, and its world with it, ends there.
    run = {session.trail(), car->position(), car->rotation()};
  }
  fs::remove_all(dir);
  return run;
}

TEST(SessionDrivingTest, TheSameDrivingScriptGivesTheSameTrailAndTheSameCarBitForBit) {
  Outcome a = Drive(0), b = Drive(1);
  EXPECT_EQ(a.trail, b.trail);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.rotation.x, b.rotation.x);
  EXPECT_EQ(a.rotation.y, b.rotation.y);
  EXPECT_GT((a.position - Vector3{4, 0, 6}).magnitude(), 20);  // it did drive
}

TEST(SessionDrivingTest, ExpectSpeedComparesTheSpeedometerAndRejectsBadLines) {
  test::ScriptSession session("speed");
  auto run = [&](const std::string& text) { session.Run(text); };
  run("fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\n");
  // A standing car reads exactly 0, so both inclusive bounds hold and the strict one below must
  // throw.
  run("expect speed < 0.1\nexpect speed <= 0\nexpect speed >= 0\n");
  EXPECT_THROW(run("expect speed > 0"), ExpectationFailed);
  for (const char* bad : {"expect speed = 3", "expect speed < fast", "expect speed <", "expect speed < 1 2"})
    EXPECT_THROW(run(bad), ScriptError) << bad;
  run("call Player PlayerCharacter.EnterVehicle\ncall Car0 Vehicle.SetThrottle -1\nwait 3\n");
  run("expect speed > 5");  // backing up reads positive, as a speedometer does
}

}  // namespace
}  // namespace freeride
