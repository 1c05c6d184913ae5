// Crash safety of the preferences: the real host is killed (SIGKILL) again and again in the middle of a
// music-volume drag that saves on every step, and after each kill the database must be whole and hold
// every save the game had acknowledged before it died.
//
// The acknowledgement: each step is followed by a tap on MoreGamesButton, whose "url ..." trail line the
// host writes (and flushes) only after the step's command returned, and so after its Save() returned.
// The k-th url line read from the host's output therefore proves that the first k steps were saved. The
// step after the last acknowledged one may or may not have been saved when the kill came; nothing later
// can have been.
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/temp_dir.h"
#include "platform/engine/type_table.h"
#include "platform/prefs/sqlite_pref_store.h"

extern char** environ;

namespace freeride {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 30;
constexpr int kStepsPerRun = 300;
constexpr double kStep = 0.0001;  // the volume of global step g is g * kStep: unique, and at most 0.9 here
constexpr auto kReadTimeout = std::chrono::seconds(20);

// One `freeride run SCRIPT --data-dir DIR`, its standard output read line by line through a pipe.
class Host {
 public:
  Host(const fs::path& script, const fs::path& dataDir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string binary = FREERIDE_BINARY, scriptArg = script.string(), dirArg = dataDir.string();
    std::vector<char*> argv = {binary.data(),    const_cast<char*>("run"),
                               scriptArg.data(), const_cast<char*>("--data-dir"),
                               dirArg.data(),    nullptr};
    int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    if (rc != 0) throw std::runtime_error("cannot start " + binary);
  }
  ~Host() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }

  // Reads until a line satisfies `done`; false at the end of the output or after kReadTimeout.
  bool ReadUntil(const std::function<bool(const std::string&)>& done) {
    auto deadline = Clock::now() + kReadTimeout;
    size_t checked = lines_.size();
    while (true) {
      for (; checked < lines_.size(); ++checked)
        if (done(lines_[checked])) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
  }

  void Kill() { ::kill(pid_, SIGKILL); }

  // Reads the rest of the output, then reaps the process; returns its wait status.
  int Wait() {
    while (ReadSome(static_cast<int>(std::chrono::milliseconds(kReadTimeout).count()))) {
    }
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  size_t Count(std::string_view line) const { return std::count(lines_.begin(), lines_.end(), line); }

 private:
  // False at the end of the output or when nothing came within `timeoutMs`.
  bool ReadSome(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) {
      ::close(out_);
      out_ = -1;
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        lines_.push_back(std::move(partial_));
        partial_.clear();
      } else {
        partial_ += buf[i];
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string partial_;  // a line not yet ended: not acknowledged until its newline arrived
  std::vector<std::string> lines_;
};

std::string Volume(int step) {
  return fmt::format("{:.4f}", step * kStep);
}

// A drag over steps first..last, each followed by the acknowledging tap, after the splash's 5 s.
// `move` is the script command that sets the music volume to its argument.
fs::path WriteDrag(const fs::path& dir, const std::string& move, int first, int last) {
  std::string text = "wait 5\n";
  for (int g = first; g <= last; ++g) text += fmt::format("{} {}\ntap MoreGamesButton\n", move, Volume(g));
  text += fmt::format("expect pref MusicVolume {}\n", Volume(last));
  auto file = dir / "drag.frs";
  std::ofstream(file) << text;
  return file;
}

// The menu's music slider once it is wired to the sound manager; the sound manager's own operation
// (the same save) until then.
std::string MusicVolumeCommand(const fs::path& scratch) {
  TempDir data("freeride-crash-probe");
  auto script = scratch / "probe.frs";
  std::ofstream(script) << "wait 5\ntap SettingsButton\nslide MusicSlider 0.5\nexpect pref MusicVolume 0.5\n";
  Host probe(script, data.path());
  int status = probe.Wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "slide MusicSlider";
  return "call Managers SoundManager.SetMusicVolume";
}

// The address MoreGamesButton opens: the acknowledging trail line is "url " and this.
std::string StoreAddress() {
  std::ifstream in(fs::path(FREERIDE_ASSETS_DIR) / "settings.json");
  const Json settings = Json::parse(in, nullptr, false);
  const Json::json_pointer key("/store/moreGames");
  return settings.is_object() && settings.contains(key) && settings[key].is_string()
             ? settings[key].get<std::string>()
             : "";
}

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

TEST(CrashSafety, KillsMidDragKeepEveryAcknowledgedSave) {
  unsigned seed = 20270101;
  if (const char* s = std::getenv("FREERIDE_CRASH_SEED"))
    seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  SCOPED_TRACE(fmt::format("seed {} (FREERIDE_CRASH_SEED reruns it)", seed));
  std::mt19937 random(seed);

  TempDir scratch("freeride-crash"), data("freeride-crash-data");
  const std::string move = MusicVolumeCommand(scratch.path());
  SCOPED_TRACE("drag with: " + move);
  const std::string ack = "url " + StoreAddress();
  ASSERT_NE(ack, "url ") << "no store address in the build's settings";

  // A drag that runs to its end, on a data directory of its own, shows that the script acknowledges
  // every step.
  {
    TempDir calibration("freeride-crash-whole");
    Host host(WriteDrag(scratch.path(), move, 1, kStepsPerRun), calibration.path());
    int status = host.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the uninterrupted drag failed: " << status;
    ASSERT_EQ(host.Count(ack), static_cast<size_t>(kStepsPerRun));
  }

  int stored = -1;  // the step the database held after the previous kill; -1: no volume saved yet
  int midDrag = 0;
  for (int run = 0; run < kKills; ++run) {
    const int first = run * kStepsPerRun + 1;
    SCOPED_TRACE(
        fmt::format("kill {} of {}, steps {}..{}", run + 1, kKills, first, first + kStepsPerRun - 1));
    Host host(WriteDrag(scratch.path(), move, first, first + kStepsPerRun - 1), data.path());
    // Most kills land in the drag: once a random number of its steps were acknowledged, after a random
    // part of a step more. Every sixth lands at a random moment of the boot before it.
    if (run % 6 == 5) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    } else {
      const size_t target = 1 + random() % (kStepsPerRun * 4 / 5);
      size_t seen = 0;
      ASSERT_TRUE(host.ReadUntil([&](const std::string& l) { return l == ack && ++seen == target; }))
          << "the drag stopped before step " << target;
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    host.Kill();
    int status = host.Wait();
    const int acked = static_cast<int>(host.Count(ack));
    midDrag += WIFSIGNALED(status) && acked > 0 && acked < kStepsPerRun;

    // The files as the killed process left them: whole, and nothing moved aside as damaged.
    for (auto& entry : fs::directory_iterator(data.path()))
      ASSERT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();
    const fs::path file = data.path() / SqlitePrefStore::kFileName;
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(IntegrityCheck(file), "ok");

    LogCapture log;
    auto store = SqlitePrefStore::Open(data.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (log.lines().empty() ? "" : log.lines().front().message);
    EXPECT_TRUE(store->IntegrityCheck());
    ASSERT_TRUE(store->HasKey("MusicVolume") || stored < 0) << "an acknowledged volume was lost";
    const float volume = store->GetFloat("MusicVolume", -1);
    const int got = volume < 0 ? -1 : static_cast<int>(std::lround(volume / kStep));

    // Acknowledged steps are saved; at most the one step after them may be too.
    std::vector<int> allowed;
    if (acked == 0) allowed.push_back(stored);
    if (acked > 0) allowed.push_back(first + acked - 1);
    if (acked < kStepsPerRun) allowed.push_back(first + acked);
    EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), got) != allowed.end())
        << "the database holds step " << got << " (volume " << volume << ") after " << acked
        << " acknowledged steps of this run; allowed: " << fmt::format("{}", fmt::join(allowed, ", "));
    if (HasFailure()) return;
    stored = got;
  }
  // The kill moments must really have caught drags in the middle, or the test proved little.
  EXPECT_GE(midDrag, kKills / 2);
}

}  // namespace
}  // namespace freeride
