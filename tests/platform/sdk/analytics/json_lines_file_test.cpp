// The record files on a hostile device: something else in the file's place, a full disk, a torn line.
#include "platform/sdk/analytics/json_lines_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "helpers/small_disk.h"
#include "platform/engine/log.h"
#include "platform/sdk/analytics/analytics_test_support.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;
using analytics_test::ReadJsonLines;
using analytics_test::TempDir;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A named pipe would block the open until something reads it (for ever, on the main thread), and a hard
// link would take the records into another file; anything but a regular file of one name is refused with
// one error, and the game goes on.
TEST(JsonLinesFile, RefusesWhatIsNotARegularFileOfItsOwnWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;
  } cases[] = {
      {"a named pipe nobody reads", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"a named pipe with a reader", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "Could not open"},
      {"a hard link to another file",
       [](const fs::path& p) {
         std::ofstream(p.parent_path() / "notes.txt") << "notes\n";
         fs::permissions(p.parent_path() / "notes.txt", fs::perms(0644));
         fs::create_hard_link(p.parent_path() / "notes.txt", p);
       },
       "hard links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.path() / "analytics.jsonl";
    c.make(path);
    int reader = std::string(c.name).ends_with("reader") ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    LogCapture log;
    JsonLinesFile file(dir.path(), "analytics.jsonl");
    file.Append({{"name", "a"}});
    file.Append({{"name", "b"}});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.ContainsText(c.error));
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing was written into the pipe
      ::close(reader);
    }
    if (fs::exists(dir.path() / "notes.txt")) {  // the other name's file keeps its bytes and its mode
      EXPECT_EQ(ReadFile(dir.path() / "notes.txt"), "notes\n");
      EXPECT_EQ(fs::status(dir.path() / "notes.txt").permissions(), fs::perms(0644));
    }
  }
}

// A full disk: the append that fails is cut back, so the file still ends with a whole line and the next
// session's first record starts a line of its own.
TEST(JsonLinesFile, FailedAppendOnAFullDiskLeavesOnlyWholeLines) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
  const fs::path path = disk.path() / "analytics.jsonl";
  std::ofstream(disk.path() / "filler", std::ios::binary) << std::string(16 * 1024, 'f');
  {
    JsonLinesFile file(disk.path(), "analytics.jsonl");
    LogCapture log;
    for (int i = 0; i < 200 && log.Count(LogLevel::Error) == 0; ++i)
      file.Append({{"n", i}, {"pad", std::string(1000, 'x')}});
    ASSERT_EQ(log.Count(LogLevel::Error), 1u) << "the disk never filled up";
    EXPECT_TRUE(log.ContainsText("Could not write"));
  }
  const std::string text = ReadFile(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');

  // Space again: the next session's record is a line of its own.
  fs::remove(disk.path() / "filler");
  JsonLinesFile next(disk.path(), "analytics.jsonl");
  next.Append({{"name", "next session"}});
  std::vector<nlohmann::ordered_json> lines;
  ASSERT_NO_THROW(lines = ReadJsonLines(path));
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines.back()["name"], "next session");
}

// A process killed in the middle of a write left half a line: the next session cuts it off first.
TEST(JsonLinesFile, TornLineFromAKilledSessionIsCutBeforeTheNextRecord) {
  for (const std::string& torn : {std::string(R"({"name":"b","pad":")"), std::string(10000, 'x')}) {
    TempDir dir;
    dir.Write("analytics.jsonl", R"({"name":"a"})"
                                 "\n" +
                                     torn);
    JsonLinesFile file(dir.path(), "analytics.jsonl");
    file.Append({{"name", "c"}});
    EXPECT_EQ(ReadFile(dir.path() / "analytics.jsonl"), R"({"name":"a"})"
                                                        "\n"
                                                        R"({"name":"c"})"
                                                        "\n");
  }
}

}  // namespace
}  // namespace freeride
