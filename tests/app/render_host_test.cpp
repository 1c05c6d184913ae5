// The host's drawing flags and commands, through the real binary: what needs --render says so, sizes
// are checked, and a screenshot is a PNG of the frame's size.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/host.h"
#include "helpers/small_disk.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// How one run of the host ended: its exit status, or -1 when it did not exit normally, and all it
// printed on each stream.
struct HostRun {
  int status;
  std::string out, err;
};

// Each call overwrites the script and both output files in `dir`, so the result carries their text
// rather than their paths. The command goes through the shell unquoted: paths and `args` must not
// hold spaces or shell characters.
HostRun Host(const fs::path& dir, const std::string& script, const std::string& args) {
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the host opens it.
  std::ofstream(dir / "s.frs") << script;
  std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FREERIDE_BINARY) + " run " +
                    (dir / "s.frs").string() + " " + args + " >" + (dir / "out.txt").string() + " 2>" +
                    (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  auto read = [&](const char* name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out.txt"), read("err.txt")};
}

// Gives each test a fresh directory, named after the process so that test processes running side
// by side do not share files.
class RenderHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("freeride-render-host-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(RenderHostTest, DrawingNeedsRenderAndAGoodSize) {
  struct Case {
    std::string script, args, message;
  };
  // The rows cover a missing --render, a malformed or zero size, a wrong file ending and a path
  // that cannot be written. All of them must end with status 2, and the message tells them apart.
  const Case cases[] = {
      {"screenshot a.png\n", "", "screenshot needs --render"},
      {"frames 1\n", "--frame-times", "--frame-times needs --render"},
      {"frames 1\n", "--size 640x480", "--size needs --render"},
      {"frames 1\n", "--render --size 640", "--size: expected WxH"},
      {"frames 1\n", "--render --size 0x480", "--size: expected WxH"},
      {"screenshot a.jpg\n", "--render", "FILE must end in .png"},
      {"screenshot /no/such/dir/a.png\n", "--render", "cannot write the PNG"},
  };
  for (const Case& c : cases) {
    HostRun r = Host(dir, c.script, c.args);
    EXPECT_EQ(r.status, 2) << c.args << " " << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(RenderHostTest, ScreenshotsThatCannotBeWrittenFailTheRun) {
  test::SmallDisk disk(256 * 1024);
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
  ASSERT_TRUE(disk.SetReadOnly(true)) << disk.unavailable();
  HostRun r = Host(dir, "wait 5\n", "--render --size 320x180 --screenshots " + disk.path().string());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("--screenshots: 2 could not be written ("), std::string::npos) << r.err;
  // The same kind of command succeeds while the disk is writable, which shows that the failure
  // after it comes from the read-only disk and not from the script or the flags.
  ASSERT_TRUE(disk.SetReadOnly(false)) << disk.unavailable();
  r = Host(dir, "wait 5\nscreenshot " + (disk.path() / "a.png").string() + "\n", "--render --size 320x180");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(disk.SetReadOnly(true)) << disk.unavailable();
  r = Host(dir, "wait 5\nscreenshot " + (disk.path() / "b.png").string() + "\n", "--render --size 320x180");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Read-only file system"), std::string::npos) << r.err;
}

TEST_F(RenderHostTest, ScreenshotIsTheFrameAndFrameTimesComeLast) {
  fs::path shot = dir / "menu.png";
  HostRun r = Host(dir, "wait 5\nexpect scene Menu\nscreenshot " + shot.string() + "\n",
                   "--render --size 480x270 --frame-times");
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, n = 0;
  // Asks for four channels whatever the file holds, so px[3] is the alpha of the first pixel.
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 270);
  EXPECT_EQ(px[3], 255) << "opaque";
  stbi_image_free(px);
  // The search starts before the final newline, or it would find that one and leave an empty line:
  // in "a\nb\n" it starts at index 2, finds the newline at 1 and yields "b\n".
  std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  // The script's 5 seconds at 60 frames each make the 300.
  EXPECT_EQ(last.rfind("frames 300 median ", 0), 0u) << last;
  EXPECT_NE(last.find(" draws "), std::string::npos) << last;
}

TEST(ParseSizeTest, AcceptsWidthByHeightOnly) {
  int w = 1, h = 1;
  // An empty text is accepted and leaves both numbers alone, so the caller's defaults stand.
  EXPECT_TRUE(ParseSize("", w, h));
  EXPECT_EQ(w, 1);
  EXPECT_TRUE(ParseSize("1920x1080", w, h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // "8x8" and "99999x100" have the right form and are refused for their values; the others already
  // fail on form or sign.
  for (const char* bad : {"1920", "1920x", "x1080", "1920X1080", "1920x1080x", "8x8", "99999x100", "-5x100"})
    EXPECT_FALSE(ParseSize(bad, w, h)) << bad;
}

}  // namespace
}  // namespace freeride
