// The graphics presets against each other: the gameplay scene drawn offscreen (as `run --render` does),
// the preset switched between blocks of frames the way the options screen switches it, so every preset
// meets the same load on a shared machine. Prints each preset's median and p99 over all its frames and
// the median of each block (how noisy the run was). `--window` measures the same in the window's path
// (`play`: the real clock, the window's swap, the frame pacer). Run pinned as bench/render does:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/render_quality_bench [--size 1280x720]
//       [--blocks 6] [--frames 120] [--presets 2,0,1] [--drive] [--window]
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/host.h"
#include "app/render_host.h"
#include "app/script.h"
#include "app/session.h"
#include "app/window_play.h"
#include "platform/render/frame_times.h"
#include "platform/render/graphics_quality.h"
#include "platform/window/frame_pacer.h"

namespace freeride {
namespace {

struct Args {
  std::string size = "1280x720";
  int blocks = 6, frames = 120;
  std::vector<int> presets{2, 0, 1};
  bool drive = false;
  bool window = false;
};

// One way of drawing the game: a frame at a time, on the session it plays.
struct Drawer {
  virtual ~Drawer() = default;
  virtual Session& session() = 0;
  virtual void Frame() = 0;  // one frame stepped and drawn, as its host does it
  virtual std::string renderer() = 0;
  virtual const RenderStats& stats() = 0;
};

// `run --render`: the virtual clock, a 60th of a second a frame, offscreen.
struct OffscreenDrawer : Drawer {
  std::unique_ptr<Session> s;
  std::unique_ptr<SessionRenderer> r;
  ScriptLine frame = ParseScript("frames 1\n").at(0);
  ~OffscreenDrawer() override {
    s.reset();
    r.reset();
  }
  Session& session() override { return *s; }
  void Frame() override { s->Execute(frame); }
  std::string renderer() override { return r->renderStats().glRenderer; }
  const RenderStats& stats() override { return r->renderStats(); }
};

// `play`: the window, the real clock and the frame pacer.
struct WindowDrawer : Drawer {
  std::unique_ptr<WindowGame> game;
  std::unique_ptr<FramePacer> pacer;
  Session& session() override { return game->session(); }
  void Frame() override {
    game->Frame();
    pacer->SetMaxFps(game->maxFps());
    pacer->FramePresented();
  }
  std::string renderer() override { return "window"; }
  const RenderStats& stats() override { return game->renderStats(); }
};

void Run(Session& session, const std::string& script) {
  for (auto& line : ParseScript(script)) session.Execute(line);
}

std::unique_ptr<Drawer> Open(const Args& args, SessionOptions options, std::string* error) {
  if (!args.window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto d = std::make_unique<OffscreenDrawer>();
    d->s = std::make_unique<Session>(std::move(options));
    d->r = SessionRenderer::Attach(*d->s, error);
    if (!d->r) return nullptr;
    d->s->Boot();
    Run(*d->s,
        "fill mediation interstitial off\nfill mediation app-open off\nwait 5\ntap PlayButton\n"
        "wait 3.1\nexpect scene GamePlay\nwait 2\n");
    return d;
  }
  auto d = std::make_unique<WindowDrawer>();
  std::ostringstream err;
  d->game = WindowGame::Open(std::move(options), {}, err);
  if (!d->game) {
    *error = err.str();
    return nullptr;
  }
  d->pacer = std::make_unique<FramePacer>(d->game->vsync());
  Session& s = d->game->session();
  // High while getting there, so that the first start's choice does not start.
  s.world().prefs().SetInt(kGraphicsQualityKey, 2);
  Run(s, "fill mediation interstitial off\nfill mediation app-open off\n");
  auto until = [&](const char* scene) {
    while (s.world().activeSceneName() != scene) d->Frame();
  };
  until("Menu");
  for (int i = 0; i < 30; ++i) d->Frame();
  Run(s, "tap PlayButton\n");
  until("GamePlay");
  for (int i = 0; i < 120; ++i) d->Frame();
  return d;
}

int Main(const Args& args) {
  SessionOptions options;
  if (!ParseSize(args.size, options.windowWidth, options.windowHeight)) {
    std::cerr << "--size: expected WxH\n";
    return 2;
  }
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("freeride-render-quality-" + std::to_string(::getpid()));
  options.dataDir = dir;
  std::string error;
  auto drawer = Open(args, std::move(options), &error);
  if (!drawer) {
    std::cerr << error << "\n";
    return 2;
  }
  Session& session = drawer->session();
  if (args.drive) Run(session, "call Player PlayerCharacter.EnterVehicle\nkey W down\n");
  std::map<int, std::vector<double>> all, blockMedians;
  std::map<int, int> shadowsReused;
  double last = -1;
  for (int b = 0; b < args.blocks; ++b)
    for (int preset : args.presets) {
      session.world().prefs().SetInt(kGraphicsQualityKey, preset);
      for (int i = 0; i < 5; ++i) drawer->Frame();  // the switch's own frames left out
      std::vector<double> block;
      last = SteadySeconds();
      for (int i = 0; i < args.frames; ++i) {
        drawer->Frame();
        double now = SteadySeconds();
        block.push_back((now - last) * 1000);
        last = now;
        shadowsReused[preset] += drawer->stats().shadows && drawer->stats().shadowDrawCalls == 0;
      }
      blockMedians[preset].push_back(NearestRank(block, 0.5));
      all[preset].insert(all[preset].end(), block.begin(), block.end());
    }
  fmt::print("{} {} {}, {} blocks of {} frames, {}\n", args.size, args.window ? "window" : "offscreen",
             args.drive ? "driving" : "standing", args.blocks, args.frames, drawer->renderer());
  for (int preset : args.presets) {
    std::string blocks;
    for (double m : blockMedians[preset]) blocks += fmt::format(" {:.1f}", m);
    fmt::print("{:<6} median {:6.2f} p99 {:6.2f}  block medians{}; shadow map reused in {} of {} frames\n",
               NameOf(static_cast<GraphicsQuality>(preset)), NearestRank(all[preset], 0.5),
               NearestRank(all[preset], 0.99), blocks, shadowsReused[preset], all[preset].size());
  }
  drawer.reset();
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace freeride

int main(int argc, char** argv) {
  freeride::Args args;
  CLI::App app{"The graphics presets' frame times in the gameplay scene"};
  app.add_option("--size", args.size, "WxH");
  app.add_option("--blocks", args.blocks)->check(CLI::PositiveNumber);
  app.add_option("--frames", args.frames, "frames per block")->check(CLI::PositiveNumber);
  app.add_option("--presets", args.presets, "0 Low, 1 Medium, 2 High, in the order of each block")
      ->delimiter(',')
      ->check(CLI::Range(0, 2));
  app.add_flag("--drive", args.drive, "in the car, full throttle");
  app.add_flag("--window", args.window, "the window's path (play): a display is needed, e.g. xvfb-run");
  CLI11_PARSE(app, argc, argv);
  return freeride::Main(args);
}
