// Boots the game: a World on the data directory with every component type, asset and service, then
// the first scene of the build.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/world.h"

namespace freeride {

struct BootOptions {
  std::filesystem::path dataDir;  // empty: preferences in memory, no files
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  std::string firstScene = "Splash";
};

// `beforeFirstScene` runs once the World exists and before the first scene wakes (hooks for the trail).
std::unique_ptr<World> BootWorld(const BootOptions& options,
                                 const std::function<void(World&)>& beforeFirstScene = {});

}  // namespace freeride
