/*
 * Checks the script reader in-process, then runs the built host through the shell and judges it by
 * its exit status and standard error. The two helpers, one for script text and one for whole
 * command lines, each write their input into a directory named after the process id, run the host,
 * read back its messages and delete the directory. Throughout, status 0 is a passed run, 1 a
 * failed expectation, and 2 a script, flag or output the host refuses. The simulated device is
 * tested on sessions made in this process, since its figures are read directly.
 */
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
  for (auto& c : cases) {
    EXPECT_EQ(TokenizeLine(c.line, 1), c.tokens) << c.line;
    // Joining must quote whatever needs it, so that an empty token or one with blanks, quotes or
    // backslashes reads back unchanged.
    EXPECT_EQ(TokenizeLine(JoinTokens(c.tokens), 1), c.tokens) << "joined back: " << c.line;
  }
  for (const char* bad : {R"(x "open)", R"(x "a"b)", R"(x a"b)", R"(x "\n")"})
    EXPECT_THROW(TokenizeLine(bad, 7), ScriptError) << bad;
  auto lines = ParseScript("wait 1\n\n# c\ntap A\n");
  ASSERT_EQ(lines.size(), 2u);
  // Blank and comment lines yield no entry but still count, so the tap keeps its place in the
  // file, 4, for error messages.
  EXPECT_EQ(lines[1].number, 4);
}

// Runs the real host on a script and returns its exit status.
int RunHost(const std::string& script, std::string* err = nullptr, const std::string& args = "") {
  auto dir = std::filesystem::temp_directory_path() / ("freeride-host-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the script is on disk before the
  // host starts.
  std::ofstream(dir / "s.frs") << script;
  // The arguments go in unquoted for the shell to split, so a caller can pass a flag and its value
  // in one string.
  std::string cmd = std::string(FREERIDE_BINARY) + " run " + (dir / "s.frs").string() + " " + args +
                    " >/dev/null 2>" + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  if (err) {
    std::ifstream in(dir / "err.txt");
    err->assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(dir);
  // The exit code is defined only for a normal exit; anything else becomes -1, which no test
  // expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostTest, ExitStatusTellsPassFailedExpectationAndBadScript) {
  EXPECT_EQ(RunHost("expect scene Splash\nwait 5\nexpect scene Menu\n"), 0);
  std::string err;
  // After one second the splash is still up, so the second line fails as an expectation, not as a
  // bad script.
  EXPECT_EQ(RunHost("wait 1\nexpect scene Menu\n", &err), 1);
  EXPECT_NE(err.find("s.frs:2"), std::string::npos) << err;
  EXPECT_NE(err.find("found scene Splash"), std::string::npos) << err;

  EXPECT_EQ(RunHost("wait 1\nexpect trail \"scene Nowhere\"\n", &err), 1);
  EXPECT_NE(err.find("scene Splash"), std::string::npos) << "the lines after the cursor are shown: " << err;

  struct Bad {
    const char* script;
    const char* reason;
  };
  // The cases that start with a five second wait need the menu's objects to exist. The frame limit
  // is the same day as the wait limit: 86400 s at 60 frames a second is 5184000.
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
  // The three leading bytes are the UTF-8 byte order mark; left in place, they would become part
  // of the first command's name.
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
    // The inner block ends this session before the next one opens on the same data directory.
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
  // Only the total is compared, because a real machine's available memory changes between two
  // readings.
  EXPECT_EQ(Device::Ram().totalBytes, Device::RealRam().totalBytes);
  // The device figures are process-wide, so they are put back for the tests that follow.
  Device::Reset();
}

// Runs the real host with `args` (a shell word list), standard input from `input`; the exit status.
int Host(const std::string& args, std::string* err, const std::string& input = "") {
  auto dir = std::filesystem::temp_directory_path() / ("freeride-flags-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "in.txt") << input;
  // Changing directory first makes relative names in the arguments, such as the data directory,
  // land in the folder removed below. The dummy audio driver lets play run without a sound device.
  std::string cmd = "cd " + dir.string() + " && SDL_AUDIODRIVER=dummy " + FREERIDE_BINARY + " " + args +
                    " <in.txt >/dev/null 2>err.txt";
  int status = std::system(cmd.c_str());
  std::ifstream in(dir / "err.txt");
  err->assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostTest, BadFlagsAreRefusedNotWrappedOrIgnored) {
  const std::string script = FREERIDE_TESTS_DIR "/scenarios/boot_flow.frs";
  // The large numbers sit just past a type's range: 18446744073709551616 is 2^64 and would wrap to
  // seed 0, and 4294967312 is 2^32 + 16 and would wrap to a width of 16. Writes to /dev/full
  // always fail for lack of space.
  struct Case {
    std::string args;
    const char* reason;  // on stderr
    std::string input = "";
  } cases[] = {
      // A seed that wrapped or saturated would play another seed's game.
      {"run " + script + " --seed -1", "--seed: expected a whole number from 0 to 18446744073709551615"},
      {"run " + script + " --seed 99999999999999999999", "--seed: expected a whole number"},
      {"monkey --seed -1", "--seed: expected a whole number"},
      {"simulate --config x.json --seed 18446744073709551616", "--seed: expected a whole number"},
      {"run " + script + " --render --size 4294967312x100", "--size: expected WxH"},
      {"run " + script + " --render --size 1280x720x", "--size: expected WxH"},
      {"play --console --size 0x0", "--size: expected WxH"},
      {"play --console --size 1280x720", "--size is the window's"},
      // Beyond 2.5e15 minutes the frame count overflowed and a soak that played nothing passed.
      {"monkey --minutes 1e300", "--minutes must be from"},
      {"monkey --minutes 1e-9", "--minutes must be from"},
      {"monkey --minutes nan", "--minutes must be from"},
      {"play --console --data-dir data --audio-out /dev/full", "could not be written in full", "wait 0.5\n"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_EQ(Host(c.args, &err, c.input), 2) << c.args << "\n" << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.args << "\n" << err;
  }
}

TEST(HostTest, AnOutputThatIsAlsoAnInputIsRefusedBeforeItIsCut) {
  auto dir = std::filesystem::temp_directory_path() / ("freeride-same-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = "wait 5\nexpect scene Menu\n";
  std::ofstream(dir / "s.frs") << script;
  std::ofstream(dir / "rc.json") << "{}";
  // The link gives the script a second name, so comparing path text alone would miss that the two
  // are one file.
  std::filesystem::create_symlink(dir / "s.frs", dir / "link.frs");
  const std::string s = (dir / "s.frs").string(), rc = (dir / "rc.json").string();
  // Besides outputs over the script or the remote values, the last case points two outputs at one
  // file.
  for (std::string args : {"--trail " + s, "--audio-out " + s, "--trail " + (dir / "link.frs").string(),
                           "--remote-config " + rc + " --trail " + rc,
                           "--trail " + (dir / "out").string() + " --audio-out " + (dir / "out").string()}) {
    std::ofstream(dir / "out") << "x";
    std::string err;
    EXPECT_EQ(Host("run " + s + " " + args, &err), 2) << args;
    EXPECT_NE(err.find("; name another file"), std::string::npos) << args << ": " << err;
    std::ifstream in(dir / "s.frs");
    // Opening an output for writing empties it, so an intact script shows the refusal came first.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), script) << args;
  }
  std::filesystem::remove_all(dir);
}

TEST(HostTest, ControlBytesFromAScriptAreEscapedInMessages) {
  std::string err;
  const char line[] = "tap \x01\x1b[2JX\0Y\n";
  // The explicit length keeps the zero byte inside the line and drops only the literal's
  // terminator.
  EXPECT_EQ(RunHost(std::string(line, sizeof line - 1), &err), 2);
  EXPECT_NE(err.find(R"(unknown object '\x01\x1b[2JX\x00Y')"), std::string::npos) << err;
  EXPECT_EQ(err.find_first_of(std::string("\x01\x1b\0", 3)), std::string::npos) << err;
}

TEST(HostTest, ATrailThatCannotBeWrittenFailsTheRun) {
  std::string err;
  // The script itself passes, so the status 2 comes from the trail alone.
  EXPECT_EQ(RunHost("wait 5\ntap PlayButton\nwait 1\n", &err, "--trail /dev/full"), 2);
  EXPECT_NE(err.find("cannot write the trail: No space left on device"), std::string::npos) << err;
}

TEST(HostTest, RemoteValuesComeFromAFileWhenAskedAndABadSourceIsRefused) {
  auto file =
      std::filesystem::temp_directory_path() / ("freeride-rc-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"RateUsTimer": 45, "HideAllAds": true})";
  // The JSON true is expected to be stored as the integer 1.
  EXPECT_EQ(RunHost("wait 2\nexpect pref RateUsTimer 45\nexpect pref HideAllAds 1\n", nullptr,
                    "--remote-config " + file.string()),
            0);
  std::filesystem::remove(file);
  std::string err;
  EXPECT_EQ(RunHost("wait 1\n", &err, "--remote-config http://example.com/config"), 2);
  // A search from the end limited to position 0 matches only a prefix; the next check makes sure
  // the flag's name is not printed twice.
  EXPECT_EQ(err.rfind("--remote-config: ", 0), 0u) << err;
  EXPECT_EQ(err.find("--remote-config: --remote-config"), std::string::npos) << err;
}

}  // namespace
}  // namespace freeride
