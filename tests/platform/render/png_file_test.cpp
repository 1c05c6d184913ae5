/*
 * Checks how PNG files reach the disk when the disk or the path is hostile to writing. The first
 * test uses one small disk in three stages, full, then with a link at the file's name, then
 * read-only, and counts directory entries to detect leftovers. The second puts a folder, a link
 * and a plain file in turn at the screenshots path and checks which of them is accepted.
 */
#include "platform/render/png_file.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>

#include "app/window_play.h"
#include "helpers/small_disk.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

size_t Entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A full disk used to leave a cut PNG reported as written, a read-only folder an empty one.
TEST(PngFileTest, APngIsWrittenWholeOrNotAtAllAndNeverThroughALink) {
  test::SmallDisk disk(64 * 1024);
  // Skips the test where the small disk cannot be set up, giving the reason.
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
  // Noise, so that the PNG is as large as the pixels: 256 KiB, four times the disk.
  std::vector<uint8_t> rgba(256 * 256 * 4);
  uint32_t x = 1;
  // The state wraps at 32 bits and its top byte becomes the sample; the fixed seed gives the same
  // noise on each run.
  for (auto& b : rgba) b = static_cast<uint8_t>((x = x * 1664525 + 1013904223) >> 24);
  // Only 1024 bytes of pixels, so this image fits on the 64 KiB disk and later failures are not
  // due to space.
  std::vector<uint8_t> small(16 * 16 * 4, 200);
  std::string error;

  EXPECT_FALSE(WritePng(disk.path() / "full.png", rgba, 256, 256, &error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(Entries(disk.path()), 0u) << "no cut file and no temporary one left behind";

  // A link at the name is replaced, not followed.
  TempDir elsewhere("freeride-png");
  // The link's target lies outside the small disk, and its text shows below whether the write went
  // through the link.
  auto target = elsewhere.Write("target.png", "theirs");
  fs::create_symlink(target, disk.path() / "shot.png");
  ASSERT_TRUE(WritePng(disk.path() / "shot.png", small, 16, 16, &error)) << error;
  EXPECT_FALSE(fs::is_symlink(disk.path() / "shot.png"));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((disk.path() / "shot.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 16);
  stbi_image_free(px);

  ASSERT_TRUE(disk.SetReadOnly(true)) << disk.unavailable();
  EXPECT_FALSE(WritePng(disk.path() / "ro.png", small, 16, 16, &error));
  EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
  // The one entry is shot.png from the step before; the refused write added nothing.
  EXPECT_EQ(Entries(disk.path()), 1u);
}

TEST(PngFileTest, F12RefusesAScreenshotsFolderThatIsALinkOrNoFolder) {
  TempDir data("freeride-shots"), elsewhere("freeride-away");
  std::string error;
  auto file = NewScreenshotFile(data.path(), &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->parent_path(), data.path() / "screenshots");
  EXPECT_EQ(file->extension(), ".png");

  // remove() throws on a folder that still has entries, so this relies on NewScreenshotFile having
  // returned a name without creating the PNG.
  fs::remove(data.path() / "screenshots");
  fs::create_directory_symlink(elsewhere.path(), data.path() / "screenshots");
  EXPECT_FALSE(NewScreenshotFile(data.path(), &error));
  EXPECT_NE(error.find("is a link; not followed"), std::string::npos) << error;

  // Removes the link itself, not the folder it points to, which frees the name for a plain file.
  fs::remove(data.path() / "screenshots");
  data.Write("screenshots", "a file");
  EXPECT_FALSE(NewScreenshotFile(data.path(), &error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace freeride
