// Replays: what recording costs a frame, how fast a recording plays back headless, and how long a jump
// back takes while watching. Ten minutes of driving on a real clock's uneven steps (the console's and
// the window's), in process, the recording written to a file as `play --record` writes it.
//
//   replay_bench [--repetitions N]     (medians of N runs, 5 by default)
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/replay.h"
#include "app/replay_watch.h"
#include "app/script.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Into the car, then circles with the throttle down, one way and the other: ten minutes of game time.
std::vector<std::string> DrivingLines() {
  std::vector<std::string> s = {"fill mediation interstitial off",
                                "wait 5",
                                "tap PlayButton",
                                "wait 3",
                                "key D down",
                                "wait 1.2",
                                "key D up",
                                "key E down",
                                "wait 0.02",
                                "key E up",
                                "key W down",
                                "wait 2"};
  for (int lap = 0; lap < 7; ++lap)
    for (const char* line : {"key A down", "wait 40", "key A up", "key D down", "wait 40", "key D up"})
      s.push_back(line);
  s.push_back("key W up");
  s.push_back("wait 28.8");
  return s;
}

// Plays the drive as a player's session does, a frame of 15.5 to 17.8 ms at a time; seconds of wall
// time spent stepping and recording (the commands' own time included, the boot not).
double PlayDrive(const std::filesystem::path& data, std::ofstream* record, long long& frames) {
  SessionOptions options;
  options.dataDir = data;
  Session session(options);
  std::unique_ptr<ReplayRecorder> recorder;
  if (record) recorder = std::make_unique<ReplayRecorder>(session, record, false, "console");
  session.Boot();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(0.0155, 0.0178);
  auto start = Clock::now();
  for (auto& text : DrivingLines()) {
    auto tokens = TokenizeLine(text, 0);
    if (tokens[0] != "wait") {
      session.Execute({0, tokens, text});
      continue;
    }
    for (double left = std::stod(tokens[1]); left > 0;) {
      double dt = jitter(rng);
      session.Step(dt);
      left -= dt;
    }
  }
  frames = session.world().time().frameCount;
  return Since(start);
}

int Main(int argc, char** argv) {
  CLI::App app{"replay_bench: the cost of recording, the speed of replaying"};
  int repetitions = 5;
  app.add_option("--repetitions", repetitions, "runs of each measurement (medians are reported)");
  CLI11_PARSE(app, argc, argv);

  TempDir dir("freeride-replay-bench");
  auto file = dir.path() / "drive.replay";
  std::vector<double> plain, recorded, replayed, jumps;
  long long frames = 0;
  for (int i = 0; i < repetitions; ++i) {
    TempDir a("freeride-bench-a"), b("freeride-bench-b");
    plain.push_back(PlayDrive(a.path(), nullptr, frames));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    recorded.push_back(PlayDrive(b.path(), &out, frames));
  }
  auto replay = ReadReplay(file, nullptr);
  if (!replay) return 1;
  auto ends = FrameEnds(*replay);
  double gameSeconds = ends.back();
  for (int i = 0; i < repetitions; ++i) {
    ReplayPlayer player(*replay, {});
    auto start = Clock::now();
    while (player.NextFrame()) {
    }
    replayed.push_back(Since(start));
    if (!player.divergence().empty()) {
      fmt::print(stderr, "replay_bench: the replay diverged at {}\n", player.divergence());
      return 1;
    }
    auto jump = Clock::now();
    player.Seek(FrameAtTime(ends, gameSeconds - 60));
    jumps.push_back(Since(jump));
  }
  double perFrameUs = (Median(recorded) - Median(plain)) / static_cast<double>(frames) * 1e6;
  double bytesPerHour = static_cast<double>(std::filesystem::file_size(file)) * 3600 / gameSeconds;
  fmt::print(
      "Ten minutes of driving ({:.1f} s of game time, {} frames of 15.5-17.8 ms), medians of {} runs:\n\n",
      gameSeconds, frames, repetitions);
  fmt::print("| What | Goal | Measured | |\n| --- | --- | --- | --- |\n");
  auto row = [](const std::string& what, const std::string& goal, const std::string& got, bool met) {
    fmt::print("| {} | {} | {} | {} |\n", what, goal, got, met ? "met" : "**missed**");
  };
  double share = perFrameUs / (1e6 / 60) * 100;
  row("Recording, per frame (a 60 Hz frame is 16.7 ms)", "<= 2 % of a frame",
      fmt::format("{:.1f} us ({:.2f} %; the frame without it {:.1f} us headless)", perFrameUs, share,
                  Median(plain) / static_cast<double>(frames) * 1e6),
      share <= 2);
  double speed = gameSeconds / Median(replayed);
  row("Replaying headless (`replay --check`'s loop)", ">= 300x real time", fmt::format("{:.0f}x", speed),
      speed >= 300);
  row("Jumping back one minute from the end (replays from the start)", "<= 1 s",
      fmt::format("{:.3f} s", Median(jumps)), Median(jumps) <= 1);
  row("Recording size per player hour", "< 2 MB", fmt::format("{:.2f} MB", bytesPerHour / (1 << 20)),
      bytesPerHour < 2 << 20);
  return 0;
}

}  // namespace
}  // namespace freeride

int main(int argc, char** argv) {
  return freeride::Main(argc, argv);
}
