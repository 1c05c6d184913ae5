#include "app/window_play.h"

#include <SDL2/SDL.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>

#include "app/render_host.h"
#include "platform/engine/log.h"
#include "platform/render/renderer.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/frame_time_overlay.h"
#include "platform/window/window.h"
#include "platform/window/window_events.h"

namespace freeride {
namespace {

void SaveScreenshot(Renderer& renderer, const std::filesystem::path& dataDir) {
  std::string error;
  auto file = NewScreenshotFile(dataDir, &error);
  if (file && renderer.WriteScreenshot(*file, &error)) {
    Log::Info("Screenshot saved to {}", file->string());
  } else {
    Log::Error("Screenshot: {}", error);
  }
}

}  // namespace

std::optional<std::filesystem::path> NewScreenshotFile(const std::filesystem::path& dataDir,
                                                       std::string* error) {
  std::error_code made, looked;
  std::filesystem::path dir = dataDir / "screenshots";
  std::filesystem::create_directory(dir, made);  // a link there counts as existing: it is looked at below
  auto status = std::filesystem::symlink_status(dir, looked);
  if (looked || !std::filesystem::is_directory(status)) {
    if (error)
      *error = dir.string() + (looked ? ": cannot make the folder (" + made.message() + ")"
                               : std::filesystem::is_symlink(status) ? " is a link; not followed"
                                                                     : " is not a folder");
    return std::nullopt;
  }
  auto now = std::chrono::system_clock::now();
  std::filesystem::path file = dir / fmt::format("freeride-{:%Y%m%d-%H%M%S}.png", fmt::gmtime(now));
  for (int i = 2; std::filesystem::exists(std::filesystem::symlink_status(file)); ++i)
    file = dir / fmt::format("freeride-{:%Y%m%d-%H%M%S}-{}.png", fmt::gmtime(now), i);
  return file;
}

int PlayWindow(SessionOptions options, const PlayWindowOptions& play, std::ostream& out, std::ostream& err) {
  WindowOptions wo;
  wo.width = options.windowWidth;
  wo.height = options.windowHeight;
  wo.fullscreen = play.fullscreen;
  std::string error;
  auto window = Window::Open(wo, &error);
  if (!window) {
    err << "freeride play: cannot open a window (" << error << ").\n"
        << "  Without a display, use `freeride play --console` for the text session,\n"
        << "  or set SDL_VIDEODRIVER=offscreen to draw without showing anything.\n";
    return 2;
  }
  auto renderer = Renderer::Create(options.assetsDir, &error);
  if (!renderer) {
    err << "freeride play: " << error << "\n";
    return 2;
  }
  AddGameDrawables(*renderer);
  WindowEvents events;
  std::filesystem::path dataDir = options.dataDir;
  Session session(std::move(options));
  try {
    session.Boot();
  } catch (const std::exception& e) {
    err << "the game could not boot: " << e.what() << "\n";
    return 2;
  }

  FramePacer pacer(window->vsync());
  FrameTimes times;
  UiDrawList overlay;
  bool showTimes = false;
  long long drawn = 0;
  auto last = std::chrono::steady_clock::now();
  while (!session.world().quitRequested()) {
    World& world = session.world();
    WindowActions actions = events.Poll(world, *window);
    if (actions.quit) break;
    if (actions.toggleFullscreen) window->ToggleFullscreen();
    if (actions.toggleFrameTimes) showTimes = !showTimes;

    // The real clock; a long stall (a dragged window, a debugger) counts as at most a third of a second.
    // While a full-screen ad covers the game the World is in the background and only its clocks move.
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    world.Step(std::min(dt, 1.0 / 3));

    double start = SteadySeconds();
    int w = window->width(), h = window->height();
    if (showTimes) BuildFrameTimeOverlay(times, renderer->stats().drawCalls, h, overlay);
    DrawWorld(*renderer, session.world(), w, h, showTimes ? &overlay : nullptr);
    if (actions.screenshot) SaveScreenshot(*renderer, dataDir);
    renderer->Present(w, h);
    window->Present();
    times.FrameStarted(start, renderer->stats().drawCalls);
    if (drawn == 0 && play.frameTimes)
      err << fmt::format("first frame drawn {:.0f} ms after start\n",
                         (SteadySeconds() - play.startedAt) * 1000);
    if (++drawn == play.frames) break;
    pacer.FramePresented();
  }
  if (play.frameTimes) out << times.Summary() << std::endl;
  return 0;
}

}  // namespace freeride
