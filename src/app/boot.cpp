#include "app/boot.h"

#include <mutex>

#include "app/interrupt.h"
#include "app/registration.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/audio_output.h"
#include "platform/device/application.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"

namespace freeride {

std::unique_ptr<World> BootWorld(const BootOptions& options,
                                 const std::function<void(World&)>& beforeFirstScene) {
  Interrupt::StartUpWatch watch;  // no frame looks for a signal until the first scene is up
  // The first boot registers every type; later ones find them there (and put the watchdog's Java class
  // back). Boots on several threads take turns, so none reads the registry while another fills it.
  static std::mutex registering;
  {
    std::lock_guard lock(registering);
    RegisterAllComponents(*ComponentRegistry::Instance());
  }
  // The configuration service asks the device of its session, whichever World is current when it asks.
  RemoteConfigService::SetDefaultConnectivityCheck(
      [] { return Application::internetReachability() != NetworkReachability::NotReachable; });
  WorldOptions wo;
  wo.assetsDir = options.assetsDir;
  wo.dataDir = options.dataDir;
  auto world = std::make_unique<World>(std::move(wo));
  // Without a usable file the store still runs, on memory only, and its saves say they failed.
  if (!options.dataDir.empty()) world->SetPrefs(SqlitePrefStore::Open(options.dataDir));
  LoadAudioAssets(*world);
  AttachAudioOutput(*world);  // heard, when the host plays sound or writes it to a file
  LoadVehicleSettings(*world);
  if (beforeFirstScene) beforeFirstScene(*world);
  world->LoadSceneNow(options.firstScene);
  return world;
}

}  // namespace freeride
