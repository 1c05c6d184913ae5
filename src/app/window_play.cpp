/*
 * Runs the game in a window, one frame at a time. Open builds the window, renderer, session and
 * recorder in that order; Frame then polls input, steps the session by the real time gone by,
 * draws and presents. PlayWindow calls Frame until it returns false and paces the calls. The
 * recorder is fed the window's input and hooks the session, so a bug report can be cut from it
 * while the game runs. Screenshots and bug reports both get their names from NewDataFile.
 */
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

// Both steps report through the same `error`: without a file name the write is skipped, and one
// log line covers either failure. The game plays on.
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

void WindowGame::SaveBugReport() {
  constexpr double kLastSeconds = 5 * 60;
  std::string error;
  auto file = WriteBugReport(dataDir_, recorder_->LastSeconds(kLastSeconds), session_->trail(), &error);
  if (file) {
    Log::Info("Bug report saved to {} (watch it: freeride replay {})", file->string(), file->string());
  } else {
    Log::Error("Bug report: {}", error);
  }
}

std::optional<std::filesystem::path> NewScreenshotFile(const std::filesystem::path& dataDir,
                                                       std::string* error) {
  return NewDataFile(dataDir, "screenshots", ".png", error);
}

std::optional<std::filesystem::path> NewDataFile(const std::filesystem::path& dataDir,
                                                 const std::string& folder, const std::string& extension,
                                                 std::string* error) {
  // Creating the folder may fail harmlessly, so `made` only supplies the text of a message; the
  // look at what is there afterwards decides.
  std::error_code made, looked;
  std::filesystem::path dir = dataDir / folder;
  std::filesystem::create_directory(dir, made);  // a link there counts as existing: it is looked at below
  auto status = std::filesystem::symlink_status(dir, looked);
  if (looked || !std::filesystem::is_directory(status)) {
    if (error)
      *error = dir.string() + (looked ? ": cannot make the folder (" + made.message() + ")"
                               : std::filesystem::is_symlink(status) ? " is a link; not followed"
                                                                     : " is not a folder");
    return std::nullopt;
  }
  // Read once, so that the names tried below differ only in their number.
  auto now = std::chrono::system_clock::now();
  std::filesystem::path file = dir / fmt::format("freeride-{:%Y%m%d-%H%M%S}{}", fmt::gmtime(now), extension);
  // symlink_status rather than status: a link whose target is gone still counts as a taken name.
  // Numbers start at 2, so three files within one second end in no number, -2 and -3. Only the
  // name is chosen here; the caller creates the file.
  for (int i = 2; std::filesystem::exists(std::filesystem::symlink_status(file)); ++i)
    file = dir / fmt::format("freeride-{:%Y%m%d-%H%M%S}-{}{}", fmt::gmtime(now), i, extension);
  return file;
}

std::optional<std::filesystem::path> WriteBugReport(const std::filesystem::path& dataDir,
                                                    const std::string& recording,
                                                    const std::vector<std::string>& trail,
                                                    std::string* error) {
  auto file = NewDataFile(dataDir, "bugreports", ".replay", error);
  if (!file) return std::nullopt;
  std::ofstream out(*file, std::ios::binary);
  out << recording;
  std::filesystem::path logFile = std::filesystem::path(*file).replace_extension(".log");
  std::ofstream log(logFile);
  for (auto& line : trail) log << line << '\n';
  // Closed before the check: closing flushes what is still buffered, and a full disk may show only
  // then. A file that could not be opened fails the same check.
  out.close();
  log.close();
  if (!out || !log) {
    if (error) *error = (!out ? *file : logFile).string() + ": could not be written in full";
    return std::nullopt;
  }
  return file;
}

std::unique_ptr<WindowGame> WindowGame::Open(SessionOptions options, const PlayWindowOptions& play,
                                             std::ostream& err) {
  std::unique_ptr<WindowGame> game(new WindowGame);
  game->play_ = play;
  game->err_ = &err;
  WindowOptions wo;
  wo.width = options.windowWidth;
  wo.height = options.windowHeight;
  wo.fullscreen = play.fullscreen;
  std::string error;
  game->window_ = Window::Open(wo, &error);
  if (!game->window_) {
    err << "freeride play: cannot open a window (" << error << ").\n"
        << "  Without a display, use `freeride play --console` for the text session,\n"
        << "  or set SDL_VIDEODRIVER=offscreen to draw without showing anything.\n";
    return nullptr;
  }
  game->renderer_ = Renderer::Create(options.assetsDir, &error);
  if (!game->renderer_) {
    err << "freeride play: " << error << "\n";
    return nullptr;
  }
  AddGameDrawables(*game->renderer_);
  game->events_ = std::make_unique<WindowEvents>();
  // Copied out first: the next line moves the options into the session.
  game->dataDir_ = options.dataDir;
  game->session_ = std::make_unique<Session>(std::move(options));
  // Made before Boot(), so that the recorder is already attached when the game starts up. The
  // input observer below keeps a bare pointer to it, so it must not be replaced while events_ is
  // still polled.
  game->recorder_ = std::make_unique<ReplayRecorder>(*game->session_, play.record, true, "window", true);
  game->events_->SetInputObserver(
      [recorder = game->recorder_.get()](const WindowInput& in) { recorder->Input(EncodeWindowInput(in)); });
  try {
    game->session_->Boot();
  } catch (const std::exception& e) {
    err << "the game could not boot: " << e.what() << "\n";
    return nullptr;
  }
  // Set after booting, or the first step would count the loading time as play.
  game->last_ = std::chrono::steady_clock::now();
  return game;
}

// Also runs when Open() gives up early; resetting an empty recorder_ does nothing. The other
// fields then go in reverse order of declaration, session_ before renderer_ and window_, so moving
// them in the header changes the teardown.
WindowGame::~WindowGame() {
  recorder_.reset();  // closes the recording while the session it hooks still exists
}

bool WindowGame::Frame() {
  double workStart = SteadySeconds();
  World& world = session_->world();
  // A quit requested during a step is seen here on the next call, so that frame is still drawn.
  if (world.quitRequested()) return false;
  WindowActions actions = events_->Poll(world, *window_);
  if (actions.quit) return false;
  if (actions.toggleFullscreen) window_->ToggleFullscreen();
  if (actions.toggleFrameTimes) showTimes_ = !showTimes_;

  // The real clock; a long stall (a dragged window, a debugger) counts as at most a third of a second.
  // While a full-screen ad covers the game the World is in the background and only its clocks move.
  auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  // Moves on by the whole gap, so time over the cap is dropped, not caught up: after a 2 s stall
  // the World steps 0.333 s and the other 1.667 s are lost.
  last_ = now;
  recorder_->FollowDevice();
  session_->Step(std::min(dt, 1.0 / 3));
  // After the step, so that the frame in which the key was pressed comes before the cut.
  if (actions.bugReport) SaveBugReport();

  double start = SteadySeconds();
  const GraphicsPreset& preset = quality_.Current(world);
  renderer_->SetQuality(preset.render);
  maxFps_ = preset.maxFps;
  int w = window_->width(), h = window_->height();
  // Built before DrawWorld, so its numbers come from earlier frames.
  if (showTimes_) BuildFrameTimeOverlay(times_, renderer_->stats().drawCalls, h, overlay_);
  DrawWorld(*renderer_, session_->world(), w, h, showTimes_ ? &overlay_ : nullptr);
  if (actions.screenshot) SaveScreenshot(*renderer_, dataDir_);
  renderer_->Present(w, h);
  window_->Present();
  times_.FrameStarted(start, renderer_->stats().drawCalls);
  sceneTimes_.FrameStarted(world.activeSceneName(), start, renderer_->stats().drawCalls);
  // Counts from workStart, so input, step, drawing and presenting are all in it, in milliseconds;
  // times_ above starts at `start`, after the step.
  quality_.AfterFrame(world, (SteadySeconds() - workStart) * 1000);
  if (drawn_ == 0 && play_.frameTimes)
    *err_ << fmt::format("first frame drawn {:.0f} ms after start\n",
                         (SteadySeconds() - play_.startedAt) * 1000);
  // With `frames` at 1 the first frame is drawn and ends the game. The count is at least 1 when
  // compared, so -1 is never met, and neither is 0.
  return ++drawn_ != play_.frames;
}

int PlayWindow(SessionOptions options, const PlayWindowOptions& play, std::ostream& out, std::ostream& err) {
  auto game = WindowGame::Open(std::move(options), play, err);
  if (!game) return 2;
  FramePacer pacer(game->vsync());
  while (game->Frame()) {
    // Set again after each frame, since the quality preset, and its cap with it, can change during
    // play.
    pacer.SetMaxFps(game->maxFps());
    pacer.FramePresented();
  }
  if (play.frameTimes) {
    err << game->sceneTimes().Summary();
    out << game->times().Summary() << std::endl;
  }
  return 0;
}

}  // namespace freeride
