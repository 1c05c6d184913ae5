// The CPU side of drawing the UI canvas: BuildUiDrawList over the gameplay HUD (what every gameplay
// frame draws) and over the garage (the busiest screen), at 1280x720 with a hovering mouse, as the
// window builds it every frame. Figures for docs/performance.md, "The UI canvas's draw list".
//
//   ui_bench [--benchmark_* flags]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/script.h"
#include "app/session.h"
#include "platform/engine/assert.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {
namespace {

// The docs' figures are of the build players get; the context says when this one checks invariants too.
[[maybe_unused]] const bool kAssertsInContext =
    (benchmark::AddCustomContext("FREERIDE_ASSERT",
                                 FREERIDE_ASSERTS_CHECKED ? "checked (slower than release)" : "compiled out"),
     true);

// A session in the gameplay scene, then `extra` script lines (opening a screen).
std::unique_ptr<Session> Gameplay(const std::string& extra, std::filesystem::path& dir) {
  dir = std::filesystem::temp_directory_path() / ("freeride-ui-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SessionOptions o;
  o.dataDir = dir;
  auto s = std::make_unique<Session>(o);
  s->Boot();
  for (auto& l : ParseScript("fill mediation interstitial off\nfill admob interstitial off\nwait 5\n"
                             "tap PlayButton\nwait 3\nframes 2\n" +
                             extra))
    s->Execute(l);
  return s;
}

void BuildScreen(benchmark::State& state, const std::string& extra) {
  std::filesystem::path dir;
  auto session = Gameplay(extra, dir);
  World& world = session->world();
  CanvasMapping m = CanvasMapping::Fit(1280, 720);
  UiPointer(world, m, UiPointerEvent::Move, 640, 200, -1);  // the window's mouse is somewhere
  UiDrawList dl;
  for (auto _ : state) {
    BuildUiDrawList(&world, m, world.time().realtime, dl);
    benchmark::DoNotOptimize(dl.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(dl.vertices.size());
  state.counters["commands"] = static_cast<double>(dl.commands.size());
  session.reset();
  std::filesystem::remove_all(dir);
}

void BM_UiDrawListHud(benchmark::State& state) {
  BuildScreen(state, "");
}
void BM_UiDrawListGarage(benchmark::State& state) {
  BuildScreen(state, "tap GarageButton\nframes 1\n");
}
BENCHMARK(BM_UiDrawListHud)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiDrawListGarage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace freeride

BENCHMARK_MAIN();
