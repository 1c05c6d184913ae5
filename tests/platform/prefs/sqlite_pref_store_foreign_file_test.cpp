// Files that SQLite opens but the store cannot use (found by fuzzing the database file): each must be
// moved aside like a damaged one, so the game starts from defaults and can save again, instead of
// running on memory only at every launch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/temp_dir.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `sql` on the file; returns the first column of the first row ("" for none).
std::string Exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string first;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(
                db, sql,
                [](void* out, int, char** values, char**) {
                  if (values[0]) *static_cast<std::string*>(out) = values[0];
                  return 0;
                },
                &first, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  return first;
}

// A database the store wrote, with `bytes` put over its header at `offset`.
void PatchHeader(const fs::path& file, std::streamoff offset, const std::string& bytes) {
  {
    auto store = SqlitePrefStore::Open(file.parent_path());
    store->SetInt("SelectedCar", 2);
    ASSERT_TRUE(store->Save());
  }
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(SqlitePrefStoreForeignFile, UnusableFileIsMovedAsideAndTheStoreSavesAgain) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool readable;  // SQLite can still read the file moved aside (else it must be byte for byte the same)
  };
  const Case cases[] = {
      {"prefs is a view",
       [](const fs::path& file) {
         Exec(file,
              "CREATE TABLE t(key, type, value); CREATE VIEW prefs AS SELECT * FROM t;"
              "INSERT INTO t VALUES('SelectedCar', 0, 2)");
       },
       true},
      {"prefs has no unique key",
       [](const fs::path& file) {
         Exec(file,
              "CREATE TABLE prefs(key TEXT, type INTEGER, value);"
              "INSERT INTO prefs VALUES('SelectedCar', 0, 2)");
       },
       true},
      {"a schema format this SQLite does not know",
       [](const fs::path& file) { PatchHeader(file, 44, std::string("\0\0\0\x28", 4)); },  // it knows 1 to 4
       false},
      {"a file format version from a newer SQLite",
       [](const fs::path& file) { PatchHeader(file, 18, "\xfe"); },  // the write version: read-only to us
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / SqlitePrefStore::kFileName;
    c.make(file);
    const std::string original = ReadFile(file);
    {
      LogCapture log;
      auto store = SqlitePrefStore::Open(dir.path());
      ASSERT_NE(store, nullptr);
      EXPECT_TRUE(log.ContainsText("prefs.sqlite3.damaged-1"))
          << (log.lines().empty() ? "" : log.lines()[0].message);
      EXPECT_FALSE(store->HasKey("SelectedCar"));
      store->SetInt("SelectedCar", 4);
      ASSERT_TRUE(store->Save());
    }
    // Nothing of the old file is lost: it is all in the file moved aside.
    const fs::path aside = dir.path() / "prefs.sqlite3.damaged-1";
    if (c.readable)
      EXPECT_EQ(Exec(aside, "SELECT value FROM prefs WHERE key = 'SelectedCar'"), "2");
    else
      EXPECT_TRUE(ReadFile(aside) == original);
    auto reopened = SqlitePrefStore::Open(dir.path());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("SelectedCar"), 4);
  }
}

}  // namespace
}  // namespace freeride
