#include "app/host.h"

#include <CLI/CLI.hpp>

#include "app/registration.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

int RunScene(const std::string& scene, int frames, const std::string& assets) {
  Log::EnableConsole(true);
  RegisterAllComponents(ComponentRegistry::Global());
  WorldOptions options;
  if (!assets.empty()) options.assetsDir = assets;
  World world(std::move(options));
  try {
    world.LoadSceneNow(scene);
  } catch (const LoadError& e) {
    Log::Error("{}", e.what());
    return 2;
  }
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.Step();
  Log::Info("Ran {} frames of scene '{}' ({:.2f} s of game time)", world.time().frameCount, scene,
            world.time().time);
  return 0;
}

}  // namespace

int HostMain(int argc, char** argv) {
  CLI::App app{"freeride: the Freeride game host"};
  app.require_subcommand(1);

  std::string scene;
  int frames = 60;
  std::string assets;
  auto* sceneCmd = app.add_subcommand("scene", "load one scene and run it for a number of frames");
  sceneCmd->add_option("NAME", scene, "scene name, as in assets/scenes/NAME.json")->required();
  sceneCmd->add_option("--frames", frames, "frames of 1/60 s to run")->check(CLI::NonNegativeNumber);
  sceneCmd->add_option("--assets", assets, "assets directory");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (*sceneCmd) return RunScene(scene, frames, assets);
  return 2;
}

}  // namespace freeride
