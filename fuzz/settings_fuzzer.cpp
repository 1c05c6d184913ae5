// The build's settings (assets/settings.json): any bytes there boot the game's first scenes or stop the
// load with a LoadError, and the settings' readers (the remote configuration source, the ANR watchdog's
// threshold, the store address of "more games") cope with whatever value they find.
#include <cstdint>
#include <filesystem>

#include "app/registration.h"
#include "fuzz_support.h"
#include "platform/audio/audio_assets.h"
#include "platform/device/anr_supervisor.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

using namespace freeride;
namespace fs = std::filesystem;

namespace {

// The build's assets, with settings.json replaced by the input.
fuzz::ScratchDir& Assets() {
  static fuzz::ScratchDir dir("settings");
  return dir;
}

void RunOps(World& world, std::string_view typeName, std::string_view op) {
  const ComponentType* type = world.registry().Find(std::string(typeName));
  if (!type) return;
  for (auto* obj : world.objects())
    for (auto& c : obj->components())
      if (c->type() == type) ComponentRegistry::Call(*c, op, {});
}

// The game's first two scenes on these settings, as the boot would load them; a setting that a scene
// names and cannot use stops the load with a LoadError.
void BootScenes(World& world) {
  LoadAudioAssets(world);
  LoadVehicleSettings(world);
  try {
    for (const char* scene : {"Splash", "Menu"}) {
      world.LoadSceneNow(scene);
      world.StepFrames(2);
    }
    RunOps(world, "MenuHandler", "MoreGames");
  } catch (const LoadError& e) {
    FUZZ_CHECK(e.what()[0] != '\0', "a load error without a message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  RegisterAllComponents(*ComponentRegistry::Instance());
  const fs::path real = FREERIDE_ASSETS_DIR;
  for (auto& entry : fs::directory_iterator(real))
    if (entry.path().filename() != "settings.json")
      fs::create_symlink(entry.path(), Assets().path() / entry.path().filename());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(Assets().path() / "settings.json", fuzz::Text(data, size));
  RemoteConfigSimulator::Instance()->Reset();
  {
    WorldOptions options;
    options.assetsDir = Assets().path();
    World world(std::move(options));
    FUZZ_CHECK(world.settings().is_object(), "settings that are not an object");
    // The readers the game has, each on its own.
    ANRSupervisor::Instance()->Create();
    double threshold = ANRSupervisor::Instance()->thresholdSeconds();
    FUZZ_CHECK(threshold > 0 && threshold <= 3600, "ANR threshold %g s", threshold);
    RemoteConfigService::Instance();
    // Settings that did not parse are none at all, and the scenes then load as the scene fuzzer loads
    // them; only settings with content pay for the two scene loads.
    if (!world.settings().empty()) BootScenes(world);
    world.Abandon();
  }
  return 0;
}
