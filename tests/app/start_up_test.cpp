// The game's start-up on a data directory that is not what it expects, seen from outside the process: a
// signal still ends it, and an unusable store does not pass its saves off as done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/interrupt.h"
#include "platform/engine/temp_dir.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// Waits up to `seconds` for the child to end; then kills it. Its wait status, or nullopt when it had to
// be killed.
std::optional<int> EndsWithin(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

// A data directory with saved values and a named pipe as SQLite's rollback journal: its hot-journal check
// opened the pipe and waited for a writer for ever, and the signal handler only noted a signal for a
// frame that never came.
TEST(StartUp, ASignalEndsTheGameWhileItStartsOnAPlantedPipe) {
  TempDir tmp("freeride-start-up");
  const fs::path data = tmp.path() / "data";
  {
    auto store = SqlitePrefStore::Open(data);
    store->SetString("UnlockedCars", "0,2");
    ASSERT_TRUE(store->Save());
  }
  ASSERT_EQ(::mkfifo((data / "prefs.sqlite3-journal").c_str(), 0600), 0);
  std::string days;
  for (int i = 0; i < 100; ++i) days += "wait 86400\n";  // about a second each in the menu
  const fs::path script = tmp.Write("long.frs", days);

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(FREERIDE_BINARY, FREERIDE_BINARY, "run", script.c_str(), "--data-dir", data.c_str(), nullptr);
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(pid, SIGTERM);
  auto status = EndsWithin(pid, 10);
  ASSERT_TRUE(status) << "still running 10 s after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
}

// Whatever else holds the start-up where no frame comes (a call that retries when a signal interrupts
// it, as SQLite's opens do): the watch ends the process with the signal.
TEST(StartUp, ASignalEndsTheProcessWhileItsStartUpIsBlocked) {
  int ready[2], never[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(never), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Interrupt::Catch();
    Interrupt::StartUpWatch watch;
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    for (;;) {
      if (::read(never[0], &c, 1) < 0 && errno == EINTR) continue;
    }
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(pid, SIGTERM);
  auto status = EndsWithin(pid, 10);
  for (int fd : {ready[0], ready[1], never[0], never[1]}) ::close(fd);
  ASSERT_TRUE(status) << "still running 10 s after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
}

// The garage's save with a store that has no file: "Not saved", never "Saved", and the run passes.
TEST(StartUp, TheGarageSaysNotSavedWhenTheStoreHasNoFile) {
  TempDir tmp("freeride-start-up");
  const fs::path notADirectory = tmp.Write("file", "x");
  const fs::path script = tmp.Write("garage.frs", R"(fill mediation interstitial off
wait 5
tap PlayButton
wait 3
frames 1
tap GarageButton
tap CarButton0
expect trail "log warning ⚠️ Not saved | Car:0, Tyre:0, Size:1; kept for the next save"
expect no-trail "Saved |"
expect pref SelectedCar 0
)");
  const fs::path err = tmp.path() / "err.txt";
  const std::string cmd = std::string(FREERIDE_BINARY) + " run " + script.string() + " --data-dir " +
                          notADirectory.string() + " >" + (tmp.path() / "trail.txt").string() + " 2>" +
                          err.string();
  const int status = std::system(cmd.c_str());
  std::ifstream in(err);
  const std::string errors(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
  std::ifstream trail(tmp.path() / "trail.txt");
  const std::string text(std::istreambuf_iterator<char>(trail), {});
  EXPECT_NE(text.find("progress will not be kept"), std::string::npos) << text.substr(0, 2000);
}

}  // namespace
}  // namespace freeride
