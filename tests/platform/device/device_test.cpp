/*
 * Sets up a simulated phone through Device's static setters and reads it back through the
 * engine-style classes Application, Screen, QualitySettings and SystemInfo. Device state belongs
 * to the process, so memory and network overrides outlast a World, and the fixture resets them
 * around each test. Quality level and sleep timeout belong to the current World and start over
 * with a new one. Quitting and opening addresses are judged by the lines they leave in a
 * TrailCapture and the warnings in a LogCapture. The opener tests also run a real script, which
 * reports its arguments through a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/application.h"
#include "platform/device/quality_settings.h"
#include "platform/device/screen.h"
#include "platform/device/system_info.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kMiB = 1024 * 1024;

class DeviceTest : public ::testing::Test {
 protected:
  // Resets on both sides: Device's values are static, so an override left by one test would
  // otherwise reach the next.
  void SetUp() override { Device::Reset(); }
  void TearDown() override { Device::Reset(); }
  World world;
};

// Returns the number for a key such as "MemTotal", in the kB that /proc/meminfo uses, or -1 if the
// key is not found. The first token on a line still carries its colon, hence the comparison with
// key + ":". Reading the rest of the line drops the unit and also copes with lines that have none.
int64_t MemInfoKb(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string k;
  int64_t v;
  std::string unit;
  while (in >> k >> v) {
    std::getline(in, unit);
    if (k == key + ":") return v;
  }
  return -1;
}

TEST_F(DeviceTest, QualityPresetAndSleepTimeoutLastAsLongAsTheProcess) {
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "High"}));
  // The level is an index into names, so 1 means "High".
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);

  LogCapture log;
  // Valid levels are 0 and 1. These two calls fall just outside either end; each logs a warning
  // and leaves level 0 in place.
  QualitySettings::SetQualityLevel(2);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), -1);
  // Zero is refused and the earlier value stays. The accepted values here are the named constants
  // and a positive number of seconds.
  Screen::SetSleepTimeout(0);
  EXPECT_EQ(Screen::sleepTimeout(), -1);
  Screen::SetSleepTimeout(30);
  EXPECT_EQ(Screen::sleepTimeout(), 30);

  {
    World restarted;  // a new process: engine settings start over
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
  }
  // Leaving the block makes the fixture's World current again, with the level it was given before.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

TEST_F(DeviceTest, SystemMemoryIsRealUntilOverriddenAndSurvivesARestart) {
  int64_t totalKb = MemInfoKb("MemTotal");
  ASSERT_GT(totalKb, 0);
  // Whole megabytes, rounded down: 16303428 kB would give 15921.
  EXPECT_EQ(SystemInfo::systemMemorySize(), totalKb / 1024);
  EXPECT_EQ(Device::Ram().totalBytes, totalKb * 1024);

  EXPECT_TRUE(Device::SetSystemMemoryMB(4499));
  // The result tells whether the value was taken. Zero and negative sizes are refused and 4499
  // stays.
  EXPECT_FALSE(Device::SetSystemMemoryMB(0));
  EXPECT_FALSE(Device::SetSystemMemoryMB(-5));
  EXPECT_EQ(SystemInfo::systemMemorySize(), 4499);
  RamFigures ram = Device::Ram();
  EXPECT_EQ(ram.totalBytes, 4499 * kMiB);
  EXPECT_LE(ram.availableBytes, ram.totalBytes);  // the real figure, capped at the smaller phone

  {
    World restarted;
    EXPECT_EQ(SystemInfo::systemMemorySize(), 4499);
  }

  Device::Reset();
  EXPECT_EQ(SystemInfo::systemMemorySize(), totalKb / 1024);
}

TEST_F(DeviceTest, AvailableMemoryAndHeapOverrides) {
  // One byte short of 400 MB (400 * 1048576 = 419430400), a figure the megabyte setter cannot
  // express. It has to come back to the exact byte.
  EXPECT_TRUE(Device::SetAvailableMemoryBytes(419430399));
  EXPECT_EQ(Device::Ram().availableBytes, 419430399);
  EXPECT_TRUE(Device::SetAvailableMemoryMB(500));
  EXPECT_EQ(Device::Ram().availableBytes, 500 * kMiB);
  EXPECT_FALSE(Device::SetAvailableMemoryMB(-1));
  EXPECT_EQ(Device::Ram().availableBytes, 500 * kMiB);

  // A phone never has more free than it has.
  Device::SetSystemMemoryMB(1024);
  // The later, larger free figure raises the total from 1024 to 2048 MB; it is not cut down to
  // fit. A real free figure goes the other way and is capped at an overridden total.
  Device::SetAvailableMemoryMB(2048);
  EXPECT_EQ(Device::Ram().totalBytes, 2048 * kMiB);

  // Real heap: this process's, under the default ceiling.
  HeapFigures heap = Device::Heap();
  EXPECT_EQ(heap.maxBytes, 512 * kMiB);
  // Used heap is not reported by itself; it is total minus free, which is how the figures are
  // compared below too.
  EXPECT_GT(heap.totalBytes - heap.freeBytes, 0);
  EXPECT_GE(heap.freeBytes, 0);
  EXPECT_LE(heap.totalBytes, heap.maxBytes);

  // The arguments are used and maximum megabytes. Total and free may be split in any way as long
  // as their difference is 100 MB.
  EXPECT_TRUE(Device::SetHeap(100, 256));
  heap = Device::Heap();
  EXPECT_EQ(heap.maxBytes, 256 * kMiB);
  EXPECT_EQ(heap.totalBytes - heap.freeBytes, 100 * kMiB);
  EXPECT_FALSE(Device::SetHeap(10, 0));  // a zero ceiling would divide by zero in the advisor
  EXPECT_FALSE(Device::SetHeap(-1, 256));
  EXPECT_EQ(Device::Heap().maxBytes, 256 * kMiB);

  // Drops the RAM and heap overrides together, so both go back to real figures.
  Device::ClearMemoryOverrides();
  EXPECT_EQ(Device::Heap().maxBytes, 512 * kMiB);
  EXPECT_EQ(Device::Ram().totalBytes, Device::RealRam().totalBytes);
}

TEST_F(DeviceTest, ReachabilityIsDetectedUntilTheHostSetsIt) {
  // Taken before any override, to compare with what is reported once the override is cleared.
  NetworkReachability detected = Device::DetectReachability();
  EXPECT_NE(detected, NetworkReachability::ReachableViaCarrierDataNetwork);  // a desktop has no carrier
  EXPECT_EQ(Application::internetReachability(), detected);

  for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                 NetworkReachability::ReachableViaLocalAreaNetwork}) {
    Device::SetReachability(r);
    World restarted;  // the network is the phone's, not the game's
    EXPECT_EQ(Application::internetReachability(), r);
  }
  Device::ClearReachabilityOverride();
  EXPECT_EQ(Application::internetReachability(), detected);
}

TEST_F(DeviceTest, QuitIsRecordedOnceAndEndsTheSession) {
  TrailCapture trail;
  Application::Quit();
  Application::Quit();
  EXPECT_TRUE(world.quitRequested());
  // The second call adds no line, so a caller may ask to quit more than once.
  EXPECT_EQ(trail.lines(), (std::vector<std::string>{"quit"}));
}

// ---- opening addresses

TEST_F(DeviceTest, OpenURLAcceptsWebAndStoreAddressesAndRecordsThem) {
  const std::vector<std::string> accepted{
      "https://play.google.com/store/apps/dev?id=5700313618786177705",
      "http://example.com/",
      "market://search?q=pub:Zell",
      "HTTPS://EXAMPLE.COM/Path",
  };
  // The scheme is matched without regard to case, but the address is recorded exactly as given,
  // capitals included.
  TrailCapture trail;
  for (auto& a : accepted) EXPECT_TRUE(Application::OpenURL(a)) << a;
  std::vector<std::string> expected;
  for (auto& a : accepted) expected.push_back("url " + a);
  EXPECT_EQ(trail.lines(), expected);
}

TEST_F(DeviceTest, OpenURLRefusesOtherSchemesAndAnythingAShellWouldRead) {
  // Covers other schemes, a missing scheme or host, shell characters, blanks and control
  // characters, non-ASCII text and excessive length (3020 characters). The explicit length 23
  // keeps the NUL inside the string: 20 characters up to the last slash, then a, NUL and b.
  // Without it the text would end at the NUL.
  const std::vector<std::string> refused{
      "",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "intent://scan/#Intent;scheme=zxing;end",
      "ftp://example.com/",
      "example.com",
      "https:",
      "https:///path",
      "market:",
      "https://example.com/a;rm -rf ~",
      "https://example.com/a|cat",
      "https://example.com/?a=1&b=2",
      "https://example.com/$HOME",
      "https://example.com/`id`",
      "https://example.com/<x>",
      "https://example.com/a\\b",
      "https://example.com/'q'",
      "https://example.com/\"q\"",
      "https://example.com/a b",
      "https://example.com/a\tb",
      "https://example.com/a\nlog error forged",
      std::string("https://example.com/a\0b", 23),
      "https://example.com/\x7f",
      "https://exämple.com/",
      "https://example.com/" + std::string(3000, 'a'),
  };
  TrailCapture trail;
  LogCapture log;
  for (auto& a : refused) EXPECT_FALSE(Application::OpenURL(a)) << a;
  EXPECT_EQ(trail.CountPrefix("url"), 0u);
  // One warning for each refused address, the empty one included.
  EXPECT_EQ(log.Count(LogLevel::Warning), refused.size());
  // A raw newline would let an address start what looks like a log entry of its own. It is written
  // as the four characters \x0a instead, so the forged text stays inside the warning.
  for (auto& line : log.lines()) EXPECT_EQ(line.message.find('\n'), std::string::npos) << line.message;
  EXPECT_TRUE(log.ContainsText("a\\x0alog error forged"));
}

class OpenerTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The process id keeps test processes running at the same time apart. Clearing the directory
    // first removes what an earlier process with the same id may have left, such as an old
    // argv.txt.
    dir = fs::temp_directory_path() / ("freeride-opener-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Writes its argument count and each argument on a line, then moves the file into place whole.
    opener = dir / "fake-opener";
    // The unnamed stream closes at the end of the statement, so the script is complete on disk
    // before it is made executable and run.
    std::ofstream(opener)
        << "#!/bin/sh\nout='" << (dir / "argv.txt").string()
        << "'\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\" && "
           "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  void TearDown() override {
    fs::remove_all(dir);
    DeviceTest::TearDown();
  }
  // The opener's record, once it has run (or empty after a grace period).
  std::string WaitForArgv(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    // Polls every 10 ms. The script renames its finished file into place, so once argv.txt exists
    // it can be read without catching it half written.
    while (std::chrono::steady_clock::now() < until) {
      if (fs::exists(dir / "argv.txt")) {
        std::ifstream in(dir / "argv.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  fs::path dir;
  fs::path opener;
};

TEST_F(OpenerTest, ByDefaultAnAddressIsRecordedAndNothingIsStarted) {
  // Even with an xdg-open on the PATH, nothing runs until the host names an opener.
  fs::copy_file(opener, dir / "xdg-open");
  // Copied into a string, because the pointer from getenv may not survive the setenv that follows.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  // The test directory goes first, so a lookup of xdg-open would find the recording script before
  // a real one.
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  TrailCapture trail;
  EXPECT_TRUE(Application::OpenURL("https://example.com/"));
  std::string argv = WaitForArgv(std::chrono::milliseconds(300));
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(argv, "");
  EXPECT_TRUE(trail.Contains("url https://example.com/"));
}

TEST_F(OpenerTest, TheOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  Device::SetUrlOpener(opener.string());
  // Refused addresses never reach the opener.
  fs::path pwned = dir / "pwned";
  EXPECT_FALSE(Application::OpenURL("https://example.com/;touch " + pwned.string()));
  // Showing that nothing ran means waiting out the whole limit, hence 300 ms in place of the
  // default ten seconds.
  EXPECT_EQ(WaitForArgv(std::chrono::milliseconds(300)), "");
  EXPECT_FALSE(fs::exists(pwned));

  // Characters a shell would glob or parse arrive untouched, as the single argument.
  const std::string address = "https://example.com/p(1)/*?q=~user#frag!{a,b}";
  TrailCapture trail;
  EXPECT_TRUE(Application::OpenURL(address));
  // The first line is the argument count. Splitting or globbing would change either that 1 or the
  // text after it.
  EXPECT_EQ(WaitForArgv(), "1\n" + address + "\n");
  EXPECT_EQ(trail.lines(), (std::vector<std::string>{"url " + address}));
}

TEST_F(OpenerTest, AMissingOpenerIsAWarningAndTheAddressIsStillRecorded) {
  Device::SetUrlOpener((dir / "no-such-opener").string());
  TrailCapture trail;
  LogCapture log;
  // Accepting an address does not depend on the opener starting: the call still returns true, and
  // the failed start is already logged when it returns.
  EXPECT_TRUE(Application::OpenURL("market://details?id=com.zell.freeride"));
  EXPECT_TRUE(trail.Contains("url market://details?id=com.zell.freeride"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace freeride
