// `freeride replay FILE`: a recording in the game's window, with pause, speed, a scrub bar, frame steps,
// jumps back and three cameras. The window's own input steers the watching, never the game: the game
// only gets what was recorded.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/replay.h"

namespace freeride {

struct WatchOptions {
  int width = 0, height = 0;  // 0: the recording's window size
  bool fullscreen = false;
  long long frames = -1;  // quit after this many drawn frames; -1 watches until the window closes
  double from = -1;       // seconds of game time to start at; -1: where the recording says
  bool paused = false;
  std::string camera = "chase";      // chase (the game's own), orbit or free
  std::filesystem::path screenshot;  // the last frame drawn, as a PNG, when the window closes
  bool escapeCloses = true;          // not in the page, which has no window of its own to close
};

// The watching, a drawn frame at a time, for a host that runs its own frame loop (the page's).
class ReplayWatcher {
 public:
  // Null, the reason on `err`, without a window; `replay` must outlive the watcher.
  static std::unique_ptr<ReplayWatcher> Open(const Replay& replay, const ReplayOptions& options,
                                             const WatchOptions& watch, std::ostream& err);
  virtual ~ReplayWatcher() = default;
  // Reads the window's input, plays on as far as the playhead has gone and draws; false once it closes.
  virtual bool Frame() = 0;
  virtual const ReplayPlayer& player() const = 0;
  virtual bool paused() const = 0;
  virtual double speed() const = 0;
};

// Exit status 0; 1 when the replay diverged from the recording while watching (the message says where);
// 2 for a file that is no recording, or no window.
int WatchReplay(const std::filesystem::path& file, const ReplayOptions& replay, const WatchOptions& watch,
                std::ostream& err);

// The frame to show at `seconds` of game time: the last whose step ends at or before it (0: the start).
// `ends` is each frame's end in game time, rising.
long long FrameAtTime(const std::vector<double>& ends, double seconds);
std::vector<double> FrameEnds(const Replay& replay);

}  // namespace freeride
