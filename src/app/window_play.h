// `freeride play`: the game in a window on the real clock, with the mouse, keyboard, touch and game
// controllers as its input.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/replay.h"
#include "app/session.h"
#include "platform/render/frame_times.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_draw_list.h"
#include "platform/window/window.h"
#include "platform/window/window_events.h"

namespace freeride {

struct PlayWindowOptions {
  bool fullscreen = false;
  long long frames = -1;  // quit after this many drawn frames; -1 plays until the window closes
  bool frameTimes = false;
  double startedAt = 0;             // the process's start on SteadySeconds(), for the time to the first frame
  std::ofstream* record = nullptr;  // the session recorded into it as it is played
};

// The game in its window, a frame at a time: the desktop loops over Frame(), the browser calls it from
// its own frame loop.
class WindowGame {
 public:
  // The window's size comes from the session options. Null, with the reason on `err`, when no window
  // can be opened or the game cannot boot.
  static std::unique_ptr<WindowGame> Open(SessionOptions options, const PlayWindowOptions& play,
                                          std::ostream& err);
  ~WindowGame();
  // Reads the input, steps the World on the real clock and draws; false once the game is over.
  bool Frame();
  Session& session() { return *session_; }
  bool vsync() const { return window_->vsync(); }
  const FrameTimes& times() const { return times_; }
  const SceneFrameTimes& sceneTimes() const { return sceneTimes_; }
  const RenderStats& renderStats() const { return renderer_->stats(); }
  // The frame cap of the graphics quality in force; 0 for none of its own.
  int maxFps() const { return maxFps_; }
  // The session so far as a closed recording, watched from its start (the page's download).
  std::string Recording() const { return recorder_->LastSeconds(1e18); }

 private:
  WindowGame() = default;
  void SaveBugReport();
  PlayWindowOptions play_;
  std::ostream* err_ = nullptr;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<WindowEvents> events_;
  std::filesystem::path dataDir_;
  std::unique_ptr<Session> session_;
  // Always: F9 writes its last minutes as a bug report.
  std::unique_ptr<ReplayRecorder> recorder_;
  FrameTimes times_;
  SceneFrameTimes sceneTimes_;
  GraphicsQualityFollower quality_{true};
  int maxFps_ = 0;
  UiDrawList overlay_;
  bool showTimes_ = false;
  long long drawn_ = 0;
  std::chrono::steady_clock::time_point last_;
};

// Exit status 2 when no window can be opened.
int PlayWindow(SessionOptions options, const PlayWindowOptions& play, std::ostream& out, std::ostream& err);

// Where F12's screenshot goes: a new name in the data directory's `screenshots` folder, made when
// missing. Nothing, with the reason, when that folder cannot be made or is a link or not a folder
// (a link is never followed out of the data directory).
std::optional<std::filesystem::path> NewScreenshotFile(const std::filesystem::path& dataDir,
                                                       std::string* error);
// The same for any of the data directory's folders: `folder`/freeride-DATE-TIME`extension`.
std::optional<std::filesystem::path> NewDataFile(const std::filesystem::path& dataDir,
                                                 const std::string& folder, const std::string& extension,
                                                 std::string* error);

// F9: the recording's last five minutes and the session's trail (its log lines among them) into the
// data directory's `bugreports` folder, NAME.replay and NAME.log. The recording's path, or nothing with
// the reason.
std::optional<std::filesystem::path> WriteBugReport(const std::filesystem::path& dataDir,
                                                    const std::string& recording,
                                                    const std::vector<std::string>& trail,
                                                    std::string* error);

}  // namespace freeride
