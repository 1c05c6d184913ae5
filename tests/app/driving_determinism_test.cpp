#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "platform/engine/game_object.h"
#include "platform/engine/temp_dir.h"
#include "platform/engine/transform.h"

namespace freeride {
namespace {

// Walking to the car, driving with steering and the handbrake, and leaving it: everything that moves.
const char* kScript = R"(fill mediation interstitial off
wait 5
tap PlayButton
wait 3
key D down
wait 1.2
key D up
key E down
frames 1
key E up
key W down
wait 1.5
key A down
wait 1
key Space down
wait 0.5
key Space up
key A up
key W up
wait 2
key E down
frames 1
key E up
key "Left Shift" down
key S down
wait 1
key S up
key "Left Shift" up
wait 1
)";

// The trail and, frame by frame, where the player, the car and the camera are, to the last bit.
std::vector<std::string> RecordRun() {
  TempDir dir("freeride-determinism");
  SessionOptions options;
  options.dataDir = dir.path();
  options.seed = 7;
  Session session(options);
  std::vector<std::string> record;
  session.AddFrameObserver([&record](World& world) {
    std::string line;
    for (const char* name : {"Player", "Car0", "Main Camera"})
      if (GameObject* obj = world.Find(name, true)) {
        Vector3 p = obj->transform()->position();
        Quaternion q = obj->transform()->rotation();
        line += fmt::format("{} {} {} {} {} {} {} {}; ", name, p.x, p.y, p.z, q.x, q.y, q.z, q.w);
      }
    record.push_back(line);
  });
  session.Boot();
  for (const ScriptLine& line : ParseScript(kScript)) session.Execute(line);
  for (const std::string& t : session.trail()) record.push_back(t);
  return record;
}

TEST(DrivingDeterminismTest, OneScriptAndSeedGiveTheSameTrailAndTheSameMotion) {
  std::vector<std::string> first = RecordRun(), second = RecordRun();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "line " << i;
  // The run did move things: the car left its spot and the player got out again.
  bool drove = false, left = false;
  for (const std::string& line : first) {
    drove |= line.starts_with("log info Player entered vehicle Car0");
    left |= line.starts_with("log info Player left vehicle Car0");
  }
  EXPECT_TRUE(drove && left);
}

}  // namespace
}  // namespace freeride
