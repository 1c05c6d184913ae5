#include "app/console.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "app/controls.h"
#include "app/replay.h"

namespace freeride {
namespace {

// Whether the console line is the command `name` (a line that does not tokenize is no command).
bool IsCommand(const std::string& text, std::string_view name) {
  try {
    auto tokens = TokenizeLine(text, 0);
    return !tokens.empty() && tokens[0] == name;
  } catch (const ScriptError&) {
    return false;
  }
}

// What the console's reader thread hands to the frame loop. Shared, because the reader stays blocked in
// its read after the session ends.
struct ConsoleInput {
  std::mutex mutex;
  std::deque<std::string> pending;
  bool eof = false;
};

}  // namespace

int PlayConsole(SessionOptions options, std::istream& in, std::ostream& out, std::ofstream* record) {
  auto input = std::make_shared<ConsoleInput>();
  // The console is read on its own thread so the game keeps running while the player types.
  std::thread reader([input, &in] {
    std::string line;
    while (std::getline(in, line)) {
      std::lock_guard lock(input->mutex);
      input->pending.push_back(line);
    }
    std::lock_guard lock(input->mutex);
    input->eof = true;
  });
  reader.detach();  // blocked in getline until the console closes; the process exits around it

  Session session(std::move(options));
  std::unique_ptr<ReplayRecorder> recorder;
  if (record) recorder = std::make_unique<ReplayRecorder>(session, record, false, "console");
  try {
    session.Boot();
  } catch (const std::exception& e) {
    out << "the game could not boot: " << e.what() << "\n";
    return 2;
  }
  out << "Type commands as in a session script (e.g. tap PlayButton); 'help' lists them, 'exit' ends.\n";

  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::microseconds(16667);
  auto last = Clock::now();
  auto holdUntil = last;  // `wait` holds later commands while the game runs on
  std::string shown;
  int lineNumber = 0;
  while (!session.world().quitRequested()) {
    std::vector<std::string> batch;
    bool done = false;
    {
      std::lock_guard lock(input->mutex);
      // A wait holds the commands after it, but not the console: `exit` ends the session at once.
      if (Clock::now() < holdUntil)
        for (auto& text : input->pending)
          if (IsCommand(text, "exit")) return 0;
      while (!input->pending.empty() && Clock::now() >= holdUntil) {
        batch.push_back(input->pending.front());
        input->pending.pop_front();
        if (IsCommand(batch.back(), "wait")) break;
      }
      done = input->eof && input->pending.empty();
    }
    for (auto& text : batch) {
      ++lineNumber;
      std::vector<std::string> tokens;
      try {
        tokens = TokenizeLine(text, lineNumber);
        if (tokens.empty()) continue;
        if (tokens[0] == "exit") return 0;
        if (tokens[0] == "help") {
          out << "commands:";
          for (auto& n : session.CommandNames()) out << " " << n;
          out << "\n";
          continue;
        }
        if (tokens[0] == "wait") {
          double seconds = WaitSeconds({lineNumber, tokens, text});
          holdUntil = Clock::now() + std::chrono::milliseconds(std::llround(seconds * 1000));
          continue;
        }
        session.Execute({lineNumber, tokens, text});
      } catch (const std::exception& e) {
        out << "! " << Printable(e.what()) << "\n";
      }
    }
    if (done && Clock::now() >= holdUntil) break;

    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (recorder) recorder->FollowDevice();
    session.Step(std::min(dt, 1.0 / 3));  // a long stall counts as at most a third of a second
    std::string controls = DescribeControls(session.world());
    if (controls != shown) {
      shown = controls;
      out << controls << "\n";
    }
    if (!out) return 2;  // nobody reads the console any more (`| head`)
    std::this_thread::sleep_until(now + frame);
  }
  return 0;
}

}  // namespace freeride
