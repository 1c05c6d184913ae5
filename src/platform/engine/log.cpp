/*
 * Hands each log line to the sinks registered in the calling thread's outside world, in order of
 * their ids. One Sinks object per outside world holds the list, the id counter and the console
 * sink's id; Write, AddSink and RemoveSink lock its mutex. LogCapture is a sink bound to an
 * object's lifetime that stores the lines for later queries.
 */
#include "platform/engine/log.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/engine/outside_world.h"

namespace freeride {
namespace {

struct Sinks {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  // Starts at 1 so that 0 in `console` can mean no console sink.
  int next = 1;
  int console = 0;
};

// The calling thread's outside world's: a session's log lines go to that session's sinks.
Sinks& TheSinks() {
  return OutsideWorld::Current().Get<Sinks>();
}

void ConsoleSink(LogLevel level, std::string_view message) {
  static const bool tty = isatty(STDERR_FILENO);
  const char* colour = level == LogLevel::Error ? "\033[31m" : level == LogLevel::Warning ? "\033[33m" : "";
  if (tty && *colour) {
    fmt::print(stderr, "{}[{}] {}\033[0m\n", colour, LogLevelName(level), message);
  } else {
    fmt::print(stderr, "[{}] {}\n", LogLevelName(level), message);
  }
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = TheSinks();
  // Held while the sinks run and not recursive, so a sink must not itself log, add or remove
  // sinks.
  std::lock_guard lock(s.mutex);
  for (auto& [id, sink] : s.sinks) sink(level, message);
}

int Log::AddSink(Sink sink) {
  auto& s = TheSinks();
  std::lock_guard lock(s.mutex);
  int id = s.next++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = TheSinks();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

// Asking twice for the same state changes nothing, so the console never prints a line twice.
void Log::EnableConsole(bool on) {
  auto& s = TheSinks();
  if (on && s.console == 0) {
    s.console = AddSink(ConsoleSink);
  } else if (!on && s.console != 0) {
    RemoveSink(s.console);
    s.console = 0;
  }
}

LogCapture::LogCapture()
    : sink_(Log::AddSink([this](LogLevel level, std::string_view m) {
        // Copied, because the view may point into a formatted string that dies when Write returns.
        lines_.push_back({level, std::string(m)});
      })) {}

// Must run in the outside world the constructor ran in: ids are counted per world, and the sink
// holds `this`.
LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
  for (auto& l : lines_)
    if (l.level == level && l.message == message) return true;
  return false;
}

bool LogCapture::ContainsText(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.message.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace freeride
