// Shared by the remote configuration tests: a clean host-wide state, temporary directories and frame
// stepping until something happened.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/engine/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

namespace freeride::rc_test {

using freeride::TempDir;

// The simulator, the source override and the connectivity hook are host-wide: every test starts and ends
// clean. The reset simulator seeds from the first World's assets, so a test on an empty assets directory
// starts with nothing published.
inline void ResetHostWideState() {
  RemoteConfigSimulator::Instance()->Reset();
  RemoteConfigService::SetSourceOverride(std::nullopt);
  RemoteConfigService::SetDefaultConnectivityCheck(nullptr);
  RemoteConfigService::SetDefaultHttpOptions({});
}

// Steps frames until `done` holds; false when it did not within `maxFrames`.
inline bool StepUntil(World& world, const std::function<bool()>& done, int maxFrames = 120) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    world.Step();
  }
  return done();
}

// Like StepUntil, for completions from a worker thread: also waits in real time between frames.
inline bool StepUntilRealtime(World& world, const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace freeride::rc_test
