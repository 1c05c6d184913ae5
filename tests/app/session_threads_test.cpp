// Two sessions on two threads at once, as `freeride simulate` plays them: each has its own World (single
// instances, game-wide flags), its own phone and its own trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>

#include "app/session.h"
#include "audio/sound_manager.h"
#include "platform/device/device.h"
#include "platform/engine/temp_dir.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {
namespace {

struct Seen {
  uint64_t soundManager = 0;      // the id of this session's SoundManager::Instance()
  bool otherSoundManager = true;  // the other session's one resolves here
  bool inVehicle = false;         // PlayerCharacter::isInVehicle() at the end
  int memoryMB = 0;               // Device::SystemMemoryMB() at the end
  std::vector<std::string> trail;
};

TEST(SessionThreadsTest, TwoSessionsOnTwoThreadsShareNothing) {
  TempDir root("freeride-threads");
  Seen seen[2];
  std::barrier meet(2);
  auto play = [&](int n) {
    SessionOptions options;
    options.dataDir = root.path() / std::to_string(n);
    Session session(std::move(options));
    Device::SetSystemMemoryMB(n == 0 ? 3000 : 6000);
    session.Boot();
    VehicleSceneManager::Instance()->SetPlayerInControl(n == 1);
    seen[n].soundManager = SoundManager::Instance()->GetInstanceID();
    meet.arrive_and_wait();  // both have booted and set their own state
    session.AdvanceFrames(120);
    seen[n].otherSoundManager = Object::Resolve(seen[1 - n].soundManager) != nullptr;
    seen[n].inVehicle = PlayerCharacter::isInVehicle();
    seen[n].memoryMB = Device::SystemMemoryMB();
    seen[n].trail = session.trail();
    meet.arrive_and_wait();  // neither World ends while the other may still look at it
  };
  std::thread first(play, 0), second(play, 1);
  first.join();
  second.join();

  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    EXPECT_NE(seen[n].soundManager, 0u);
    EXPECT_FALSE(seen[n].otherSoundManager);
    EXPECT_EQ(seen[n].inVehicle, n == 1);
    EXPECT_EQ(seen[n].memoryMB, n == 0 ? 3000 : 6000);
  }
  EXPECT_NE(seen[0].soundManager, seen[1].soundManager);
  // The same boot on the same kind of phone: the same trail, with none of the other session's lines.
  EXPECT_EQ(std::count(seen[0].trail.begin(), seen[0].trail.end(), "scene Splash"), 1);
  EXPECT_EQ(seen[0].trail, seen[1].trail);
}

}  // namespace
}  // namespace freeride
