// `freeride play`: the game in a window on the real clock, with the mouse, keyboard, touch and game
// controllers as its input.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/session.h"

namespace freeride {

struct PlayWindowOptions {
  bool fullscreen = false;
  long long frames = -1;  // quit after this many drawn frames; -1 plays until the window closes
  bool frameTimes = false;
  double startedAt = 0;  // the process's start on SteadySeconds(), for the time to the first frame
};

// The window's size comes from the session options. Exit status 2 when no window can be opened.
int PlayWindow(SessionOptions options, const PlayWindowOptions& play, std::ostream& out, std::ostream& err);

// Where F12's screenshot goes: a new name in the data directory's `screenshots` folder, made when
// missing. Nothing, with the reason, when that folder cannot be made or is a link or not a folder
// (a link is never followed out of the data directory).
std::optional<std::filesystem::path> NewScreenshotFile(const std::filesystem::path& dataDir,
                                                       std::string* error);

}  // namespace freeride
