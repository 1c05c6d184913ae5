#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/script.h"
#include "app/session.h"
#include "platform/device/device.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

TEST(ScriptTest, TokensSplitAtBlanksWithQuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"tap PlayButton", {"tap", "PlayButton"}},
      {"  wait\t5  # the splash", {"wait", "5"}},
      {R"(expect trail "log info Player entered the trigger!")",
       {"expect", "trail", "log info Player entered the trigger!"}},
      {R"(expect trail "say \"hi\" \\ there")", {"expect", "trail", R"(say "hi" \ there)"}},
      {R"(x "" y)", {"x", "", "y"}},
      {"# only a comment", {}},
  };
  for (auto& c : cases) EXPECT_EQ(TokenizeLine(c.line, 1), c.tokens) << c.line;
  for (const char* bad : {R"(x "open)", R"(x "a"b)", R"(x a"b)", R"(x "\n")"})
    EXPECT_THROW(TokenizeLine(bad, 7), ScriptError) << bad;
  auto lines = ParseScript("wait 1\n\n# c\ntap A\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].number, 4);
}

// Runs the real host on a script and returns its exit status.
int RunHost(const std::string& script, std::string* err = nullptr, const std::string& args = "") {
  auto dir = std::filesystem::temp_directory_path() / ("freeride-host-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "s.frs") << script;
  std::string cmd = std::string(FREERIDE_BINARY) + " run " + (dir / "s.frs").string() + " " + args +
                    " >/dev/null 2>" + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  if (err) {
    std::ifstream in(dir / "err.txt");
    err->assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostTest, ExitStatusTellsPassFailedExpectationAndBadScript) {
  EXPECT_EQ(RunHost("expect scene Splash\nwait 5\nexpect scene Menu\n"), 0);
  std::string err;
  EXPECT_EQ(RunHost("wait 1\nexpect scene Menu\n", &err), 1);
  EXPECT_NE(err.find("s.frs:2"), std::string::npos) << err;
  EXPECT_NE(err.find("found scene Splash"), std::string::npos) << err;

  EXPECT_EQ(RunHost("wait 1\nexpect trail \"scene Nowhere\"\n", &err), 1);
  EXPECT_NE(err.find("scene Splash"), std::string::npos) << "the lines after the cursor are shown: " << err;

  struct Bad {
    const char* script;
    const char* reason;
  };
  const Bad bad[] = {
      {"fly away\n", "unknown command 'fly'"},
      {"wait\n", "'wait' takes 1 argument"},
      {"tap NoSuchButton\n", "unknown object 'NoSuchButton'"},
      {"wait 5\ntap LoadingPanel\n", "'LoadingPanel' is not a button"},
      {"wait 5\ntap ExitYesButton\n", "cannot tap 'ExitYesButton': inactive"},
      {"wait x\n", "'x' is not a number"},
      // Beyond a day of game time: refused, not run as no frames or as an overflowed count.
      {"wait 86401\n", "wait: at most 86400 seconds"},
      {"wait 1e308\n", "wait: at most 86400 seconds"},
      {"frames 1e19\n", "frames: at most 5184000"},
      {"memory avail 1e30\n", "memory figures out of range"},
      {"expect \"unterminated\n", "unterminated quoted token"},
  };
  for (auto& b : bad) {
    EXPECT_EQ(RunHost(b.script, &err), 2) << b.script;
    EXPECT_NE(err.find(b.reason), std::string::npos) << err;
  }
}

TEST(HostTest, ScriptsWithAByteOrderMarkOrARunawayLineAreReadAndReportedSensibly) {
  EXPECT_EQ(RunHost("\xEF\xBB\xBFwait 5\nexpect scene Menu\n"), 0);

  std::string err;
  std::string huge(1 << 20, 'x');
  EXPECT_EQ(RunHost("wait 1\n" + huge + "\n", &err), 2);
  EXPECT_NE(err.find("s.frs:2: xxx"), std::string::npos) << err.substr(0, 300);
  EXPECT_NE(err.find("(1048576 bytes)"), std::string::npos) << err.substr(0, 300);
  EXPECT_LT(err.size(), 1000u) << "the line is shortened, not echoed whole";
}

TEST(HostTest, ScriptedSessionsPlayOnTheSimulatedPhoneWhateverTheMachine) {
  constexpr int64_t kMiB = 1 << 20;
  TempDir data("freeride-device");
  SessionOptions options;
  options.dataDir = data.path();
  {
    Session session(options);
    EXPECT_EQ(Device::Ram().totalBytes, Device::kSimulatedMemoryMB * kMiB);
    EXPECT_EQ(Device::Ram().availableBytes, Device::kSimulatedAvailableMB * kMiB);
    HeapFigures heap = Device::Heap();
    EXPECT_EQ(heap.totalBytes - heap.freeBytes, Device::kSimulatedHeapUsedMB * kMiB);
    EXPECT_EQ(heap.maxBytes, Device::kDefaultHeapCeilingMB * kMiB);
    session.Execute({1, {"memory", "avail", "300"}, "memory avail 300"});
    EXPECT_EQ(Device::Ram().availableBytes, 300 * kMiB);
  }
  options.realDevice = true;  // a player's own session
  Session play(options);
  EXPECT_EQ(Device::Ram().totalBytes, Device::RealRam().totalBytes);
  Device::Reset();
}

TEST(HostTest, ATrailThatCannotBeWrittenFailsTheRun) {
  std::string err;
  EXPECT_EQ(RunHost("wait 5\ntap PlayButton\nwait 1\n", &err, "--trail /dev/full"), 2);
  EXPECT_NE(err.find("cannot write the trail: No space left on device"), std::string::npos) << err;
}

TEST(HostTest, RemoteValuesComeFromAFileWhenAskedAndABadSourceIsRefused) {
  auto file =
      std::filesystem::temp_directory_path() / ("freeride-rc-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"RateUsTimer": 45, "HideAllAds": true})";
  EXPECT_EQ(RunHost("wait 2\nexpect pref RateUsTimer 45\nexpect pref HideAllAds 1\n", nullptr,
                    "--remote-config " + file.string()),
            0);
  std::filesystem::remove(file);
  std::string err;
  EXPECT_EQ(RunHost("wait 1\n", &err, "--remote-config http://example.com/config"), 2);
  EXPECT_EQ(err.rfind("--remote-config: ", 0), 0u) << err;
  EXPECT_EQ(err.find("--remote-config: --remote-config"), std::string::npos) << err;
}

}  // namespace
}  // namespace freeride
