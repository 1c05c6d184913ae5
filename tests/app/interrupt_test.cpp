// Ctrl-C, SIGTERM and SIGKILL while the host holds temporary directories and plays sessions.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// Starts the host with `args`, its temporary directories under `tmp`, its output thrown away (standard
// output to `out` when given).
pid_t StartHost(const std::vector<std::string>& args, const fs::path& tmp, int out = -1) {
  std::vector<char*> argv{const_cast<char*>(FREERIDE_BINARY)};
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::string tmpdir = "TMPDIR=" + tmp.string();
  std::vector<char*> env{tmpdir.data()};
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("TMPDIR=")) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&files, out, 1);
  } else {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, FREERIDE_BINARY, &files, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

// Waits up to 60 s for `ready`; false when it never held.
bool WaitFor(const std::function<bool()>& ready) {
  for (int i = 0; i < 600; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The entries of `dir` whose names start with `prefix`.
std::vector<fs::path> Entries(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
  return found;
}

int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(InterruptTest, ASignalEndsARunOrTheMonkeyAndAClosedPipeARunRemovingTheTemporaryDataDirectory) {
  TempDir tmp("freeride-interrupt");
  std::string days;
  for (int i = 0; i < 100; ++i) days += "wait 86400\n";  // about a second each in the menu
  auto script = tmp.Write("long.frs", days);
  const std::vector<std::string> commands[] = {{"run", script.string()}, {"monkey", "--minutes", "100000"}};
  for (auto& command : commands)
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(command[0] + " " + sigabbrev_np(sig));
      pid_t pid = StartHost(command, tmp.path());
      ASSERT_GT(pid, 0);
      ASSERT_TRUE(WaitFor([&] { return !Entries(tmp.path(), "freeride-").empty(); })) << "no data directory";
      ::kill(pid, sig);
      int status = Reap(pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      EXPECT_TRUE(Entries(tmp.path(), "freeride-").empty()) << "the data directory is left behind";
    }

  // A trail into a pipe that nobody reads any more is a failed run, not a death by SIGPIPE.
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);  // the host must not hold the reading end itself
  pid_t pid = StartHost({"run", script.string()}, tmp.path(), pipe[1]);
  ::close(pipe[0]);
  ::close(pipe[1]);
  ASSERT_GT(pid, 0);
  int status = Reap(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
  EXPECT_TRUE(Entries(tmp.path(), "freeride-").empty()) << "the data directory is left behind";
}

TEST(InterruptTest, NoCommandDiesOfAReaderThatWentAway) {
  TempDir tmp("freeride-pipe");
  const std::vector<std::string> commands[] = {
      {"play", "--console", "--data-dir", (tmp.path() / "data").string()},
      {"scene", "Menu", "--frames", "30", "--data-dir", (tmp.path() / "scene").string()},
  };
  for (auto& command : commands) {
    SCOPED_TRACE(command[0]);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);  // `| head -1` long gone
    pid_t pid = StartHost(command, tmp.path(), pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(pid, 0);
    int status = Reap(pid);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  }
}

TEST(InterruptTest, SimulateStopsItsSessionsAndRemovesItsScratchOnASignal) {
  TempDir tmp("freeride-interrupt");
  std::string config = (fs::path(FREERIDE_ASSETS_DIR) / "remote-config.json").string();
  std::vector<std::string> args{"simulate", "--config", config, "--sessions", "400", "--jobs", "2"};
  // The scratch directory is in /dev/shm where it can be, named after the process.
  auto scratchOf = [&](pid_t pid) {
    auto prefix = fmt::format("freeride-sim-{}-", pid);
    auto found = Entries("/dev/shm", prefix);
    for (auto& p : Entries(tmp.path(), prefix)) found.push_back(p);
    return found;
  };
  for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    pid_t pid = StartHost(args, tmp.path());
    ASSERT_GT(pid, 0);
    // Both threads are playing once each has its directory in the scratch directory.
    ASSERT_TRUE(WaitFor([&] {
      auto scratch = scratchOf(pid);
      return !scratch.empty() && Entries(scratch.front(), "freeride-sim-").size() == 2;
    })) << "the sessions did not start";
    ::kill(pid, sig);
    int status = Reap(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    if (sig == SIGKILL) {
      for (auto& p : scratchOf(pid)) fs::remove_all(p);  // nothing can tidy up after SIGKILL
    } else {
      EXPECT_TRUE(scratchOf(pid).empty()) << "the scratch directory is left behind";
    }
  }
}

}  // namespace
}  // namespace freeride
