// The browser's host. pre.js passes the mode as the program's arguments:
//   run SCRIPT [--render] [--remote-config URL]
//                           a session script on the virtual clock on a fresh store, as `freeride run`;
//                           the trail goes to the console and, last, "freeride: exit N"
//   play DATA_DIR [--remote-config URL]
//                           the game on the canvas, its data directory on IndexedDB
//   replay FILE [--watch]   a recording played headless and checked, as `freeride replay FILE --check`;
//                           --watch shows it on the canvas instead, as `freeride replay FILE`
// --remote-config takes the remote values from a configuration server instead of the settings' source.
// The browser drives the frames: nothing here blocks the page for long.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/render_host.h"
#include "app/replay.h"
#include "app/replay_watch.h"
#include "app/session.h"
#include "app/window_play.h"
#include "platform/audio/audio_device.h"
#include "platform/device/screen.h"
#include "platform/engine/json_parse.h"
#include "platform/engine/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"
#include "platform/web/cooperative_threads.h"

namespace freeride {
namespace {

// Browser time a scripted run takes before it gives the page a turn, so the console streams and the tab
// stays responsive; drawn runs give it every frame, so each frame shows.
constexpr double kSliceSeconds = 0.030;

// Gives the page a turn between frames: every frame when they are drawn, else every kSliceSeconds.
void YieldBetweenFrames(Session& session, bool everyFrame) {
  double sliceStart = emscripten_get_now() / 1000;
  session.AddFrameObserver([everyFrame, sliceStart](World&) mutable {
    web::RunCooperativeThreads();
    double now = emscripten_get_now() / 1000;
    if (everyFrame || now - sliceStart >= kSliceSeconds) {
      emscripten_sleep(0);
      sliceStart = emscripten_get_now() / 1000;
    }
  });
}

int RunInPage(const std::string& script, bool render, const std::string& remoteConfig) {
  std::unique_ptr<TempDir> temp;
  SessionOptions options;
  options.remoteConfig = remoteConfig;
  try {
    temp = std::make_unique<TempDir>();  // in the page's memory: a fresh store, never the player's
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  options.dataDir = temp->path();
  options.trailOut = &std::cout;
  std::unique_ptr<SessionRenderer> rendering;
  options.attach = [&](Session& session, std::string& error) {
    YieldBetweenFrames(session, render);
    if (!render) return true;
    rendering = SessionRenderer::Attach(session, &error);
    return rendering != nullptr;
  };
  int status = RunScriptFile(script, std::move(options), std::cerr);
  rendering.reset();
  return status;
}

struct Playing {
  AudioOutput output;
  std::unique_ptr<AudioDevice> sound;
  std::unique_ptr<WindowGame> game;
};
Playing* g_playing = nullptr;

// One of the page's safe insets (0 left, 1 right, 2 top, 3 bottom: a notch, a home indicator) in the
// canvas's backing pixels, from CSS env(safe-area-inset-*) through the hidden probe in index.html.
EM_JS(double, PageSafeInset, (int side), {
  var probe = document.getElementById('safe-area');
  var canvas = document.getElementById('canvas');
  if (!probe || !canvas) return 0;
  var names = [ 'paddingLeft', 'paddingRight', 'paddingTop', 'paddingBottom' ];
  var css = parseFloat(getComputedStyle(probe)[names[side]]) || 0;
  var box = canvas.getBoundingClientRect();
  return box.width > 0 ? css * canvas.width / box.width : 0;
});

void PlayFrame() {
  web::RunCooperativeThreads();
  // Style reads cost: twice a second is soon enough for a turned phone.
  static int frames = 0;
  if (frames++ % 30 == 0 && World::Current()) {
    auto side = [](int i) { return static_cast<float>(PageSafeInset(i)); };
    Screen::SetSafeInsets({side(0), side(1), side(2), side(3)});
  }
  if (!g_playing->game->Frame()) emscripten_cancel_main_loop();
}

// A hidden tab is the game in the background, as a phone's home button; coming back shows its app-open ad.
EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  // As the session's own command, so that a recording has it.
  std::string command = e->hidden ? "background" : "foreground";
  g_playing->game->session().Execute({0, {command}, command});
  return EM_FALSE;
}

// The phone's accelerometer, for tilt steering: the browser reads it along the device's own axes in m/s^2,
// away from the earth at rest, as SDL does; window.orientation is how far the page is turned
// anticlockwise (90: landscape, the device's right side up).
EM_BOOL Motion(int, const EmscriptenDeviceMotionEvent* e, void*) {
  if (!(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY))
    return EM_FALSE;
  EmscriptenOrientationChangeEvent o{};
  const int turns =
      emscripten_get_orientation_status(&o) == EMSCRIPTEN_RESULT_SUCCESS ? o.orientationAngle / 90 : 0;
  constexpr float kGravity = 9.80665f;
  const Vector3 device{static_cast<float>(e->accelerationIncludingGravityX),
                       static_cast<float>(e->accelerationIncludingGravityY),
                       static_cast<float>(e->accelerationIncludingGravityZ)};
  Input::SetAcceleration(Input::DeviceToScreen(device / kGravity, turns));
  return EM_FALSE;
}

int PlayInPage(const std::string& dataDir, const std::string& remoteConfig) {
  if (!remoteConfig.empty()) {
    std::string error;
    if (!RemoteConfigHost::SelectSource(remoteConfig, "/", &error)) {
      std::cerr << error << "\n";
      return 2;
    }
  }
  static Playing playing;
  g_playing = &playing;
  playing.sound = AudioDevice::Open(playing.output);  // the page resumes it on the first touch or click
  SessionOptions options;
  options.dataDir = dataDir;
  options.trailOut = &std::cout;
  options.startOnline = false;
  options.realDevice = true;
  int w = 0, h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
  if (w >= 16 && h >= 16) {
    options.windowWidth = w;
    options.windowHeight = h;
  }
  playing.game = WindowGame::Open(std::move(options), PlayWindowOptions{}, std::cerr);
  if (!playing.game) return 2;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &VisibilityChanged);
  emscripten_set_devicemotion_callback(nullptr, EM_FALSE, &Motion);
  emscripten_set_main_loop(&PlayFrame, 0, EM_FALSE);
  return 0;
}

struct Watching {
  std::optional<Replay> replay;
  std::unique_ptr<ReplayWatcher> watcher;
};
Watching* g_watching = nullptr;

void WatchFrame() {
  web::RunCooperativeThreads();
  if (!g_watching->watcher->Frame()) emscripten_cancel_main_loop();
}

// The recording on the canvas, with the watcher's own panel. It plays in a game of its own on a store in
// the page's memory (the player's IndexedDB is never opened), its ads as recorded; no sound. A second
// recording (one dropped on the page) takes the first one's place; one that cannot be read leaves it.
int WatchInPage(const std::string& file) {
  static Watching watching;
  g_watching = &watching;
  auto replay = ReadReplayFor(file, std::cerr);
  if (!replay) return 2;
  if (watching.watcher) {
    emscripten_cancel_main_loop();
    watching.watcher.reset();  // its window too: the canvas is the next one's
  }
  watching.replay = std::move(replay);
  ReplayOptions options;
  // The game's threads get their turn each frame, in a jump back's quick replay too.
  options.attach = [](Session& session) {
    session.AddFrameObserver([](World&) { web::RunCooperativeThreads(); });
  };
  WatchOptions watch;
  emscripten_get_canvas_element_size("#canvas", &watch.width, &watch.height);
  if (watch.width < 16 || watch.height < 16) watch.width = watch.height = 0;
  watch.escapeCloses = false;
  try {
    watching.watcher = ReplayWatcher::Open(*watching.replay, options, watch, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "replay: the game could not play the recording: " << e.what() << "\n";
  }
  if (!watching.watcher) return 2;
  emscripten_set_main_loop(&WatchFrame, 0, EM_FALSE);
  return 0;
}

}  // namespace
}  // namespace freeride

// A recording in the page's files, watched in place of whatever the page shows: 0, or 2 (why on the console).
extern "C" EMSCRIPTEN_KEEPALIVE int freeride_watch(const char* file) {
  return freeride::WatchInPage(file);
}

// For the browser tests: where the watcher is in the recording, as JSON; null while nothing is watched.
extern "C" EMSCRIPTEN_KEEPALIVE const char* freeride_watch_state() {
  static std::string text;
  using freeride::g_watching;
  if (!g_watching || !g_watching->watcher) return "null";
  const freeride::ReplayWatcher& w = *g_watching->watcher;
  text = freeride::Json{{"frame", w.player().frame()},
                        {"frames", w.player().frames()},
                        {"paused", w.paused()},
                        {"speed", w.speed()},
                        {"diverged", w.player().divergence()}}
             .dump();
  return text.c_str();
}

// For the page's download: the recording of the game being played, written to a file of the page's own
// memory; its path, or an empty text while no game plays.
extern "C" EMSCRIPTEN_KEEPALIVE const char* freeride_recording() {
  static std::string path;
  using freeride::g_playing;
  if (!g_playing || !g_playing->game) return "";
  path = "/tmp/freeride.replay";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << g_playing->game->Recording();
  return path.c_str();
}

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  std::string target = argc > 2 ? argv[2] : "";
  bool render = false, watch = false,
       bad = target.empty() || (mode != "run" && mode != "play" && mode != "replay");
  std::string remoteConfig;
  for (int i = 3; i < argc && !bad; ++i) {
    std::string a = argv[i];
    if (a == "--render" && mode == "run")
      render = true;
    else if (a == "--watch" && mode == "replay")
      watch = true;
    else if (a == "--remote-config" && i + 1 < argc && argv[i + 1][0] != '\0')
      remoteConfig = argv[++i];
    else
      bad = true;
  }
  if (bad) {
    std::fprintf(stderr,
                 "freeride: expected `run SCRIPT [--render] [--remote-config URL]` or "
                 "`play DATA_DIR [--remote-config URL]` or `replay FILE [--watch]`\n");
    return 2;
  }
  if (mode == "play") return freeride::PlayInPage(target, remoteConfig);
  if (mode == "replay" && watch) {
    int status = freeride::WatchInPage(target);
    if (status != 0) {
      std::printf("freeride: exit %d\n", status);
      std::fflush(stdout);
      EM_ASM({
        if (Module.freerideCannotWatch) Module.freerideCannotWatch();
      });
    }
    return status;
  }
  if (mode == "replay") {
    freeride::ReplayOptions options;
    options.attach = [](freeride::Session& session) { freeride::YieldBetweenFrames(session, false); };
    int status = freeride::CheckReplay(target, options, std::cout, std::cerr);
    std::cout << std::flush;
    std::printf("freeride: exit %d\n", status);
    std::fflush(stdout);
    return status;
  }
  int status = freeride::RunInPage(target, render, remoteConfig);
  std::cout << std::flush;
  std::printf("freeride: exit %d\n", status);
  std::fflush(stdout);
  return status;
}
