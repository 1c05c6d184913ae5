#include "app/boot.h"

#include "app/registration.h"
#include "platform/audio/audio_assets.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace freeride {

std::unique_ptr<World> BootWorld(const BootOptions& options, const std::function<void(World&)>& beforeFirstScene) {
  RegisterAllComponents(ComponentRegistry::Global());
  WorldOptions wo;
  wo.assetsDir = options.assetsDir;
  wo.dataDir = options.dataDir;
  auto world = std::make_unique<World>(std::move(wo));
  if (!options.dataDir.empty()) {
    // Without a usable store the game still runs, on memory only (the store logged why).
    if (auto store = SqlitePrefStore::Open(options.dataDir)) world->SetPrefs(std::move(store));
  }
  LoadAudioAssets(*world);
  if (beforeFirstScene) beforeFirstScene(*world);
  world->LoadSceneNow(options.firstScene);
  return world;
}

}  // namespace freeride
