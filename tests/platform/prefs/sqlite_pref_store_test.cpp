// The SQLite store's file behaviour: what reaches the disk, and what survives kills, damage and failures.
#include "platform/prefs/sqlite_pref_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "helpers/small_disk.h"
#include "platform/engine/log.h"
#include "platform/prefs/prefs_test_support.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;
using prefs_test::TempDir;

fs::path DbPath(const fs::path& dir) {
  return dir / SqlitePrefStore::kFileName;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes, std::streamoff at = 0) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) out.open(path, std::ios::binary | std::ios::out);
  out.seekp(at);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A connection of the test's own, standing in for another process touching the file.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
  ~RawDb() { sqlite3_close(db_); }
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

std::string Key(std::string_view prefix, int n) {
  return fmt::format("{}{}", prefix, n);
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SqlitePrefStore, SaveWritesOnlyTheKeysThatChanged) {
  TempDir dir;
  {
    auto store = SqlitePrefStore::Open(dir.path());
    store->SetInt("x", 1);
    store->SetInt("y", 2);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(store->pendingChanges(), 0u);

    // Someone else changes y; a save that only touched x must not put the old y back.
    ASSERT_EQ(RawDb(DbPath(dir.path())).Exec("UPDATE prefs SET value = 99 WHERE key = 'y'"), SQLITE_OK);
    store->SetInt("x", 3);
    EXPECT_EQ(store->pendingChanges(), 1u);
    ASSERT_TRUE(store->Save());
  }
  auto reopened = SqlitePrefStore::Open(dir.path());
  EXPECT_EQ(reopened->GetInt("x"), 3);
  EXPECT_EQ(reopened->GetInt("y"), 99);
}

// Forks a child that runs `body` with the write end of a pipe; the parent kills it with SIGKILL as soon as
// the child writes a byte, like a phone killing the game. Returns the byte ('!' if the child died first).
char RunChildAndKill(const std::function<void(int)>& body, std::chrono::milliseconds delay = {}) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    for (;;) pause();
  }
  close(fds[1]);
  char signal = '!';
  if (read(fds[0], &signal, 1) != 1) signal = '!';
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return signal;
}

void Signal(int fd, char c) {
  (void)!write(fd, &c, 1);
}

TEST(SqlitePrefStore, KillAfterSaveKeepsEverySavedValueAndNothingUnsaved) {
  TempDir dir;
  {
    auto store = SqlitePrefStore::Open(dir.path());
    store->SetInt("coins", 100);
    store->SetString("owned", "0");
    ASSERT_TRUE(store->Save());
  }
  char got = RunChildAndKill([&](int fd) {
    auto store = SqlitePrefStore::Open(dir.path());
    if (!store) _exit(1);
    store->SetInt("coins", 250);
    store->SetFloat("volume", 0.75f);
    store->SetString("owned", "0,3,5");
    if (!store->Save()) _exit(2);
    store->SetInt("coins", 999);  // never saved
    store->DeleteKey("owned");
    Signal(fd, 's');
  });
  ASSERT_EQ(got, 's');

  auto store = SqlitePrefStore::Open(dir.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 250);
  EXPECT_EQ(store->GetFloat("volume"), 0.75f);
  EXPECT_EQ(store->GetString("owned"), "0,3,5");
  EXPECT_TRUE(store->IntegrityCheck());
}

TEST(SqlitePrefStore, KillDuringSavesLeavesOneWholeSave) {
  constexpr int kKeys = 20;
  for (bool full : {false, true}) {
    TempDir dir;
    int last = 0;
    // Later kills land past the first WAL growth of a full-durability store.
    for (int delayMs : {0, 2, 9, 80}) {
      SCOPED_TRACE(testing::Message()
                   << (full ? "full durability" : "default") << ", kill after " << delayMs << " ms");
      char got = RunChildAndKill(
          [&](int fd) {
            auto store = SqlitePrefStore::Open(dir.path(), {.fullDurability = full, .checkpointPages = 50});
            if (!store) _exit(1);
            for (int gen = store->GetInt("k0") + 1;; ++gen) {
              for (int k = 0; k < kKeys; ++k) store->SetInt(Key("k", k), gen);
              store->SetString("gen", std::to_string(gen));
              if (!store->Save()) _exit(2);
              if (gen == last + 1) Signal(fd, 's');
            }
          },
          std::chrono::milliseconds(delayMs));
      ASSERT_EQ(got, 's');

      auto store = SqlitePrefStore::Open(dir.path());
      ASSERT_NE(store, nullptr);
      int gen = store->GetInt("k0");
      EXPECT_GT(gen, last);
      for (int k = 1; k < kKeys; ++k) ASSERT_EQ(store->GetInt(Key("k", k)), gen) << k;
      EXPECT_EQ(store->GetString("gen"), std::to_string(gen));
      EXPECT_TRUE(store->IntegrityCheck());
      last = gen;
    }
  }
}

// A store with enough rows to span several pages, closed so that everything is in the main file.
void WriteManyPages(const fs::path& dir) {
  auto store = SqlitePrefStore::Open(dir);
  for (int i = 0; i < 400; ++i) store->SetString(Key("key", i), std::string(100, 'v'));
  ASSERT_TRUE(store->Save());
}

TEST(SqlitePrefStore, DamagedFileIsMovedAsideAndTheStoreStartsFromDefaults) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path& dir)> apply;
  };
  const Damage kDamages[] = {
      {"not a database",
       [](const fs::path& dir) {
         std::string junk;
         for (int i = 0; i < 300; ++i) junk += "this is not a database file\n";
         WriteFile(DbPath(dir), junk);
       }},
      {"damaged page",
       [](const fs::path& dir) {
         WriteManyPages(dir);
         WriteFile(DbPath(dir), std::string(4096, '\xa5'), 4096);  // the prefs table's root page
       }},
      {"a schema that SQLite cannot parse without running out of memory (a fuzzer's finding)",
       [](const fs::path& dir) {
         WriteFile(DbPath(dir), ReadFile(fs::path(FREERIDE_TESTS_DIR) /
                                         "../fuzz/corpus/pref_db/schema_out_of_memory.sqlite3"));
       }},
  };
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    damage.apply(dir.path());
    const std::string damagedBytes = ReadFile(DbPath(dir.path()));
    {
      LogCapture log;
      auto store = SqlitePrefStore::Open(dir.path());
      ASSERT_NE(store, nullptr);
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.ContainsText("damaged")) << (log.lines().empty() ? "" : log.lines()[0].message);
      EXPECT_TRUE(log.ContainsText("prefs.sqlite3.damaged-1"));
      EXPECT_FALSE(store->HasKey("key1"));
      store->SetInt("fresh", 1);
      ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.damaged-1"), damagedBytes);
    EXPECT_EQ(SqlitePrefStore::Open(dir.path())->GetInt("fresh"), 1);

    // Damaged again, this time with a WAL beside it: both go to the next free number.
    WriteFile(DbPath(dir.path()), std::string(8192, '\x17'));
    WriteFile(dir.path() / "prefs.sqlite3-wal", std::string(5000, '\x42'));
    {
      LogCapture log;
      auto store = SqlitePrefStore::Open(dir.path());
      ASSERT_NE(store, nullptr);
      EXPECT_TRUE(log.ContainsText("prefs.sqlite3.damaged-2"));
      EXPECT_FALSE(store->HasKey("fresh"));
    }
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.damaged-1"), damagedBytes);
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.damaged-2").size(), 8192u);
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.damaged-2-wal"), std::string(5000, '\x42'));
  }
}

// A file that passes every check at open but that SQLite finds damaged once it is written (the fuzzer
// found one): the save moves it aside and writes everything the store holds into a fresh file, and later
// saves go on there.
TEST(SqlitePrefStore, FileFoundDamagedByASaveIsMovedAsideAndEveryValueWrittenAfresh) {
  TempDir dir;
  fs::copy_file(fs::path(FREERIDE_TESTS_DIR) / "platform/prefs/data/damaged_on_write.sqlite3",
                DbPath(dir.path()));
  const std::string damagedBytes = ReadFile(DbPath(dir.path()));
  {
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);  // nothing looks wrong yet
    store->SetInt("SelectedCar", 3);
    store->SetFloat("MusicVolume", 0.25f);
    store->SetString("UnlockedCars", "0,3,5");
    ASSERT_TRUE(store->Save());
    EXPECT_TRUE(log.ContainsText("prefs.sqlite3.damaged-1"));
    EXPECT_EQ(store->pendingChanges(), 0u);
    store->SetInt("SelectedTyre", 2);
    store->DeleteKey("MusicVolume");
    ASSERT_TRUE(store->Save());
    EXPECT_TRUE(store->IntegrityCheck());
  }
  // Kept for a look (opening it switched its header to WAL, the rest is as found).
  EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.damaged-1").substr(100), damagedBytes.substr(100));
  auto again = SqlitePrefStore::Open(dir.path());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetInt("SelectedCar"), 3);
  EXPECT_EQ(again->GetString("UnlockedCars"), "0,3,5");
  EXPECT_EQ(again->GetInt("SelectedTyre"), 2);
  EXPECT_FALSE(again->HasKey("MusicVolume"));
}

// Root ignores file permissions, so a read-only directory cannot make a save fail here. Instead another
// connection makes SQLite itself refuse: a trigger that aborts an insert (failing the save halfway through
// its transaction), or a write lock held over the save (failing it at BEGIN). Both are real SQLite errors
// on the store's own statements; no test-only code path is involved.
TEST(SqlitePrefStore, FailedSaveKeepsChangesAndWritesThemAtTheNextSave) {
  struct Fault {
    const char* name;
    const char* inject;
    const char* clear;
    const char* logged;
  };
  const Fault kFaults[] = {
      {"insert aborted mid-transaction",
       "CREATE TRIGGER reject BEFORE INSERT ON prefs WHEN NEW.key = 'poison'"
       " BEGIN SELECT RAISE(ABORT, 'disk on fire'); END",
       "DROP TRIGGER reject", "disk on fire"},
      {"write lock held", "BEGIN IMMEDIATE", "ROLLBACK", "locked"},
  };
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path(), {.busyTimeoutMs = 0});
    store->SetInt("a", 1);
    store->SetInt("gone", 1);
    ASSERT_TRUE(store->Save());

    RawDb other(DbPath(dir.path()));
    ASSERT_EQ(other.Exec(fault.inject), SQLITE_OK);
    store->SetInt("a", 2);
    store->SetString("b", "0,3,5");
    store->DeleteKey("gone");
    store->SetString("poison", "x");
    {
      LogCapture log;
      EXPECT_FALSE(store->Save());
      EXPECT_EQ(log.Count(LogLevel::Error), 1u);
      EXPECT_TRUE(log.ContainsText(fault.logged));
    }
    EXPECT_EQ(store->pendingChanges(), 4u);
    EXPECT_EQ(store->GetInt("a"), 2);
    {
      // Nothing of the failed save reached the file.
      auto onDisk = SqlitePrefStore::Open(dir.path());
      EXPECT_EQ(onDisk->GetInt("a"), 1);
      EXPECT_FALSE(onDisk->HasKey("b"));
      EXPECT_TRUE(onDisk->HasKey("gone"));
    }

    ASSERT_EQ(other.Exec(fault.clear), SQLITE_OK);
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(store->pendingChanges(), 0u);
    store.reset();
    auto reopened = SqlitePrefStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("a"), 2);
    EXPECT_EQ(reopened->GetString("b"), "0,3,5");
    EXPECT_EQ(reopened->GetString("poison"), "x");
    EXPECT_EQ(reopened->GetInt("c"), 3);
    EXPECT_FALSE(reopened->HasKey("gone"));
  }
}

// No database can be opened (the data directory is a file, prefs.sqlite3 a directory, a pipe as the WAL, a
// full disk at first launch, an empty read-only directory): the store plays on from memory, says so once,
// and its saves fail until the file can be opened; the first save then writes what changed over what the
// file holds.
TEST(SqlitePrefStore, StoreWithoutAFileSaysSoFailsItsSavesAndWritesThemOnceTheFileOpens) {
  struct Case {
    const char* name;
    size_t disk;  // a small disk of its own (root only), else a temporary directory
    std::function<fs::path(const fs::path& dir, test::SmallDisk* disk)> make;  // returns the data directory
    std::function<void(const fs::path& dir, test::SmallDisk* disk)> fix;
  };
  const auto removeFile = [](const fs::path& dir, test::SmallDisk*) { fs::remove(dir / "file"); };
  const Case cases[] = {
      {"the data directory is a regular file", 0,
       [](const fs::path& dir, test::SmallDisk*) {
         WriteFile(dir / "file", "x");
         return dir / "file";
       },
       removeFile},
      {"the data directory is under a regular file", 0,
       [](const fs::path& dir, test::SmallDisk*) {
         WriteFile(dir / "file", "x");
         return dir / "file" / "sub";
       },
       removeFile},
      {"prefs.sqlite3 is a directory", 0,
       [](const fs::path& dir, test::SmallDisk*) {
         fs::create_directories(DbPath(dir) / "inside");
         return dir;
       },
       [](const fs::path& dir, test::SmallDisk*) { fs::remove_all(DbPath(dir)); }},
      {"a pipe as the WAL, beside saved values", 0,
       [](const fs::path& dir, test::SmallDisk*) {
         auto store = SqlitePrefStore::Open(dir);
         store->SetString("UnlockedCars", "0,2");
         store->SetInt("SelectedCar", 2);
         EXPECT_TRUE(store->Save());
         store.reset();
         EXPECT_EQ(::mkfifo((dir / "prefs.sqlite3-wal").c_str(), 0600), 0);
         return dir;
       },
       [](const fs::path& dir, test::SmallDisk*) { fs::remove(dir / "prefs.sqlite3-wal"); }},
      {"a full disk at first launch", 1 << 20,
       [](const fs::path& dir, test::SmallDisk*) {
         std::ofstream filler(dir / "filler", std::ios::binary);
         const std::string block(4096, 'x');
         while (filler.write(block.data(), block.size())) {
         }
         return dir / "data";
       },
       [](const fs::path& dir, test::SmallDisk*) { fs::remove(dir / "filler"); }},
      {"an empty read-only data directory", 1 << 20,
       [](const fs::path& dir, test::SmallDisk* disk) {
         fs::create_directory(dir / "data");
         EXPECT_TRUE(disk->SetReadOnly(true)) << disk->unavailable();
         return dir / "data";
       },
       [](const fs::path&, test::SmallDisk* disk) { EXPECT_TRUE(disk->SetReadOnly(false)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    std::optional<test::SmallDisk> disk;
    if (c.disk) {
      disk.emplace(c.disk);
      if (!disk->unavailable().empty()) {
        std::cout << "skipped: " << disk->unavailable() << "\n";
        continue;
      }
    }
    const fs::path root = disk ? disk->path() : temp.path();
    const fs::path dataDir = c.make(root, disk ? &*disk : nullptr);
    LogCapture log;
    auto store = SqlitePrefStore::Open(dataDir);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->connected());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.ContainsText("progress will not be kept")) << log.lines()[0].message;
    store->SetInt("SelectedCar", 3);
    EXPECT_FALSE(store->Save());
    store->SetFloat("TyreSize", 1.5f);
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(log.lines().size(), 1u);  // said once
    EXPECT_EQ(store->GetInt("SelectedCar"), 3);

    c.fix(root, disk ? &*disk : nullptr);
    ASSERT_TRUE(store->Save());
    EXPECT_TRUE(store->connected());
    EXPECT_TRUE(log.ContainsText("works again"));
    store.reset();
    auto reopened = SqlitePrefStore::Open(dataDir);
    EXPECT_TRUE(reopened->connected());
    EXPECT_EQ(reopened->GetInt("SelectedCar"), 3);
    EXPECT_EQ(reopened->GetFloat("TyreSize"), 1.5f);
    if (std::string(c.name).starts_with("a pipe")) {
      EXPECT_EQ(reopened->GetString("UnlockedCars"), "0,2");  // untouched by the session: kept
    }
  }
}

TEST(SqlitePrefStore, FilesArePrivateWhateverTheUmask) {
  TempDir dir;
  const fs::path dataDir = dir.path() / "home" / "user" / "freeride";
  mode_t old = umask(0);
  auto store = SqlitePrefStore::Open(dataDir);
  umask(old);
  ASSERT_NE(store, nullptr);
  store->SetInt("k", 1);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Mode(dir.path() / "home"), 0700u);
  EXPECT_EQ(Mode(dir.path() / "home" / "user"), 0700u);
  EXPECT_EQ(Mode(dataDir), 0700u);
  EXPECT_EQ(Mode(DbPath(dataDir)), 0600u);
  EXPECT_EQ(Mode(dataDir / "prefs.sqlite3-wal"), 0600u);
  EXPECT_EQ(Mode(dataDir / "prefs.sqlite3-shm"), 0600u);
}

// With automatic checkpoints off, the main file only changes when the background thread checkpoints.
TEST(SqlitePrefStore, CheckpointsRunOnlyOnTheBackgroundThread) {
  constexpr unsigned kPage = 4096;
  {
    SCOPED_TRACE("threshold never reached");
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path(), {.checkpointPages = 1 << 30});
    const std::string mainFile = ReadFile(DbPath(dir.path()));
    for (int i = 0; i < 1500; ++i) {  // past SQLite's own automatic checkpoint at 1000 pages
      store->SetInt("n", i);
      ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(store->checkpointCount(), 0);
    EXPECT_EQ(ReadFile(DbPath(dir.path())), mainFile);
    EXPECT_GE(fs::file_size(dir.path() / "prefs.sqlite3-wal"), 1500 * kPage);
  }
  {
    SCOPED_TRACE("small threshold");
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path(), {.checkpointPages = 16});
    const auto mainSize = fs::file_size(DbPath(dir.path()));
    auto save = [&](int i) {
      store->SetString(Key("k", i % 50), std::string(100, char('a' + i % 26)));
      ASSERT_TRUE(store->Save());
    };
    // Bursts of saves with pauses between them, as in play. In each pause the checkpointer catches up
    // with the burst's tail, so the next save writes the WAL from its start again instead of growing it.
    for (int burst = 0; burst < 3; ++burst) {
      SCOPED_TRACE(burst);
      for (int i = 0; i < 150; ++i) save(i);
      // A loaded machine may need more than one pause for the checkpointer to catch up; a store that
      // never reuses its WAL fails every attempt.
      bool reused = false;
      for (int attempt = 0; attempt < 4 && !reused; ++attempt) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int last = -1;
             store->checkpointCount() != last && std::chrono::steady_clock::now() < deadline;) {
          last = store->checkpointCount();
          std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        const auto walSize = fs::file_size(dir.path() / "prefs.sqlite3-wal");
        for (int i = 0; i < 10; ++i) save(i);  // fewer pages than the threshold
        reused = fs::file_size(dir.path() / "prefs.sqlite3-wal") == walSize;
      }
      EXPECT_TRUE(reused) << "the WAL kept growing across pauses";
    }
    EXPECT_GE(store->checkpointCount(), 3);
    EXPECT_GT(fs::file_size(DbPath(dir.path())), mainSize);
    EXPECT_TRUE(store->IntegrityCheck());
  }
}

using test::SmallDisk;

// On a 1 MiB file system, as on a phone with its storage nearly full: sessions killed the way a phone
// kills an app, then a long burst of saves. The WAL must never outgrow the free space.
TEST(SqlitePrefStoreOnASmallDisk, EverySaveSucceedsAcrossKilledSessionsAndLongBursts) {
  SmallDisk disk(1 << 20);
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
  const fs::path dir = disk.path() / "data";
  constexpr int kSessions = 4, kSaves = 100;
  for (int session = 0; session < kSessions; ++session) {
    SCOPED_TRACE(session);
    char got = RunChildAndKill([&](int fd) {
      auto store = SqlitePrefStore::Open(dir);
      if (!store) _exit(1);
      for (int i = 0; i < kSaves; ++i) {
        store->SetString(Key("k", session * kSaves + i), std::string(200, 'v'));
        if (!store->Save()) {
          Signal(fd, 'f');
          _exit(2);
        }
      }
      Signal(fd, 's');
    });
    ASSERT_EQ(got, 's');
  }
  auto store = SqlitePrefStore::Open(dir);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < kSessions * kSaves; ++i) ASSERT_TRUE(store->HasKey(Key("k", i))) << i;

  LogCapture log;
  for (int i = 0; i < 30000; ++i) {
    store->SetInt("n", i);
    ASSERT_TRUE(store->Save()) << i;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  store.reset();
  EXPECT_EQ(SqlitePrefStore::Open(dir)->GetInt("n"), 29999);
}

// Space taken by something else: a failed save says why once, keeps its values, and the first save once
// space is back writes them all.
TEST(SqlitePrefStoreOnASmallDisk, FullDiskFailsSavesOnceSaidAndTheNextSaveWithSpaceWritesEverything) {
  SmallDisk disk(1 << 20);
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
  const fs::path dir = disk.path() / "data";
  auto store = SqlitePrefStore::Open(dir);
  ASSERT_NE(store, nullptr);
  store->SetInt("SelectedCar", 1);
  ASSERT_TRUE(store->Save());
  {
    std::ofstream filler(disk.path() / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  LogCapture log;
  int failed = 0;
  for (int i = 0; i < 50; ++i) {
    store->SetString(Key("big", i), std::string(3000, 'b'));
    failed += !store->Save();
  }
  ASSERT_GT(failed, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsText("full"));
  fs::remove(disk.path() / "filler");
  ASSERT_TRUE(store->Save());
  EXPECT_TRUE(log.ContainsText("works again"));
  store.reset();
  auto reopened = SqlitePrefStore::Open(dir);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(reopened->HasKey(Key("big", i))) << i;
}

// A read-only file system (an SD card locked, a device mounted read-only): the stored choices show, one
// warning says changes will not be kept, and nothing is written or moved. A store closed cleanly
// (everything in the main file), one killed with saves still in its WAL, one whose -shm is gone too
// (which a reader of the WAL needs and cannot create there) or with a pipe at -journal (which a reader
// opens first). Without room for a private copy the WAL's saves cannot be read, and the warning says so.
TEST(SqlitePrefStoreOnASmallDisk, ReadOnlyFileSystemShowsTheStoredValuesAndSaysOnceChangesAreNotKept) {
  struct Case {
    const char* name;
    bool killed;
    std::function<void(const fs::path& dir)> before;  // while still writable
    bool noRoomForACopy = false;
  } cases[] = {
      {"closed cleanly", false, {}},
      {"killed session", true, {}},
      {"killed session, its -shm gone", true,
       [](const fs::path& dir) { fs::remove(dir / "prefs.sqlite3-shm"); }},
      {"killed session, a pipe at -journal", true,
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "prefs.sqlite3-journal").c_str(), 0600), 0); }},
      {"killed session, no room for a copy", true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk(1 << 20);
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    const fs::path dir = disk.path() / "data";
    auto fill = [&](SqlitePrefStore& store) {
      store.SetInt("SelectedCar", 2);
      store.SetString("UnlockedCars", "0,2");
      store.SetFloat("RCC_MasterVolume", 0.4f);
      return store.Save();
    };
    if (c.killed) {
      ASSERT_EQ(RunChildAndKill([&](int fd) {
                  auto store = SqlitePrefStore::Open(dir);
                  Signal(fd, store && fill(*store) ? 's' : 'f');
                  for (;;) pause();  // killed with the store open, its saves still in the WAL
                }),
                's');
      ASSERT_TRUE(fs::exists(dir / "prefs.sqlite3-wal"));
    } else {
      ASSERT_TRUE(fill(*SqlitePrefStore::Open(dir)));
      ASSERT_FALSE(fs::exists(dir / "prefs.sqlite3-wal"));
    }
    if (c.before) c.before(dir);
    ASSERT_TRUE(disk.SetReadOnly(true)) << disk.unavailable();

    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    if (c.noRoomForACopy) ::setenv("TMPDIR", (dir / "prefs.sqlite3").c_str(), 1);  // not a directory
    LogCapture log;
    auto store = SqlitePrefStore::Open(dir);
    if (c.noRoomForACopy) {
      if (tmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
    ASSERT_NE(store, nullptr);
    if (c.noRoomForACopy) {
      EXPECT_FALSE(store->HasKey("SelectedCar"));  // everything is still in the WAL
      EXPECT_TRUE(log.ContainsText("could not be read"));
    } else {
      EXPECT_EQ(store->GetInt("SelectedCar"), 2);
      EXPECT_EQ(store->GetString("UnlockedCars"), "0,2");
      EXPECT_EQ(store->GetFloat("RCC_MasterVolume"), 0.4f);
    }
    store->SetInt("SelectedCar", 3);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->GetInt("SelectedCar"), 3);  // the session goes on with the player's choice
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.ContainsText("changes will not be kept"));
    store.reset();

    ASSERT_TRUE(disk.SetReadOnly(false)) << disk.unavailable();
    if (fs::exists(fs::symlink_status(dir / "prefs.sqlite3-journal")))
      fs::remove(dir / "prefs.sqlite3-journal");
    EXPECT_EQ(SqlitePrefStore::Open(dir)->GetInt("SelectedCar"), 2);
  }
}

// A link in the data directory where one of the store's files belongs is never followed: what it points
// at stays as it was, nothing is created where it leads, and the store starts afresh beside it.
TEST(SqlitePrefStore, LinksInPlaceOfItsFilesAreNeverFollowed) {
  struct Case {
    const char* name;
    const char* linkName;
    bool targetExists;
    bool hard = false;  // a second name for the file rather than a symbolic link
  } cases[] = {
      {"the database linked to another program's", "prefs.sqlite3", true},
      {"a dangling database link", "prefs.sqlite3", false},
      {"the WAL linked to another file", "prefs.sqlite3-wal", true},
      {"the database hard-linked to another program's", "prefs.sqlite3", true, true},
      {"the WAL hard-linked to another file", "prefs.sqlite3-wal", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path data = dir.path() / "data", target = dir.path() / "other.sqlite3";
    fs::create_directories(data);
    if (c.targetExists) {
      RawDb other(target);
      ASSERT_EQ(other.Exec(
                    "CREATE TABLE mail(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO mail VALUES(1, 'hi')"),
                SQLITE_OK);
    }
    const std::string before = c.targetExists ? ReadFile(target) : "";
    const unsigned mode = c.targetExists ? Mode(target) : 0;
    if (c.hard)
      fs::create_hard_link(target, data / c.linkName);
    else
      fs::create_symlink(target, data / c.linkName);

    LogCapture log;
    auto store = SqlitePrefStore::Open(data);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.ContainsText(c.hard ? "hard links" : "symbolic link"));
    store->SetInt("SelectedCar", 2);
    ASSERT_TRUE(store->Save());
    store.reset();

    EXPECT_EQ(fs::exists(target), c.targetExists);
    if (c.targetExists) {
      EXPECT_TRUE(ReadFile(target) == before);  // (bytes of a database: not printed)
      EXPECT_EQ(Mode(target), mode);
    }
    EXPECT_FALSE(fs::exists(fs::path(target.string() + "-wal")));
    EXPECT_FALSE(fs::is_symlink(data / c.linkName));
    EXPECT_TRUE(fs::is_regular_file(DbPath(data)));
    EXPECT_EQ(SqlitePrefStore::Open(data)->GetInt("SelectedCar"), 2);

    // A data directory reached through a link (a home on another disk) is the player's choice.
    fs::create_directory_symlink(data, dir.path() / "linked");
    LogCapture quiet;
    EXPECT_EQ(SqlitePrefStore::Open(dir.path() / "linked")->GetInt("SelectedCar"), 2);
    EXPECT_TRUE(quiet.lines().empty());
  }
}

// Whatever sits at -journal when it is not a file of the store's own: SQLite would open it before reading
// the database (a pipe blocked the start-up for ever), delete a link there, or write through a second
// name. Only the journal is moved aside; the stored values show and saving goes on.
TEST(SqlitePrefStore, ForeignJournalIsMovedAsideAloneWithoutWaitingOrLosingTheStoredValues) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& journal, const fs::path& other)> plant;
    const char* logged;
  } cases[] = {
      {"a named pipe", [](const fs::path& j, const fs::path&) { ASSERT_EQ(::mkfifo(j.c_str(), 0600), 0); },
       "not a regular file"},
      {"a directory with a file in it",
       [](const fs::path& j, const fs::path&) {
         fs::create_directories(j);
         WriteFile(j / "keep.txt", "kept");
       },
       "not a regular file"},
      {"a link to another file",
       [](const fs::path& j, const fs::path& other) { fs::create_symlink(other, j); }, "symbolic link"},
      {"a hard link to another file",
       [](const fs::path& j, const fs::path& other) { fs::create_hard_link(other, j); }, "hard links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path data = dir.path() / "data", other = dir.path() / "notes.txt";
    const fs::path journal = data / "prefs.sqlite3-journal";
    {
      auto store = SqlitePrefStore::Open(data);
      store->SetString("UnlockedCars", "0,2,5");
      ASSERT_TRUE(store->Save());
    }
    WriteFile(other, std::string(600, 'n'));
    ::chmod(other.c_str(), 0644);
    c.plant(journal, other);

    // SQLite waits on a pipe for a writer: if the store ever opens this one, one turns up (and the
    // test fails) instead of the test hanging.
    std::atomic<bool> opened{false}, blocked{false};
    std::thread watchdog([&] {
      for (int i = 0; i < 100 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (opened) return;
      blocked = true;
      int fd = ::open(journal.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    LogCapture log;
    auto store = SqlitePrefStore::Open(data);
    opened = true;
    watchdog.join();
    EXPECT_FALSE(blocked) << "the store waited on the pipe";
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->connected());
    EXPECT_EQ(store->GetString("UnlockedCars"), "0,2,5");
    EXPECT_TRUE(log.ContainsText(c.logged));
    EXPECT_TRUE(log.ContainsText("prefs.sqlite3.damaged-1-journal"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    store->SetString("UnlockedCars", "0,2,5,7");
    ASSERT_TRUE(store->Save());
    store.reset();

    EXPECT_EQ(ReadFile(other), std::string(600, 'n'));
    EXPECT_EQ(Mode(other), 0644u);
    const fs::path aside = data / "prefs.sqlite3.damaged-1-journal";
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    if (fs::is_directory(fs::symlink_status(aside))) {
      EXPECT_EQ(ReadFile(aside / "keep.txt"), "kept");
    }
    EXPECT_EQ(SqlitePrefStore::Open(data)->GetString("UnlockedCars"), "0,2,5,7");
  }
}

// Two games on one data directory: the second shows what was saved and keeps nothing, so neither's
// unlocks are lost to the other's list; once the first has gone, the next one saves again.
TEST(SqlitePrefStore, ASecondStoreOnTheSameDirectoryShowsTheValuesAndSavesNothing) {
  TempDir dir;
  auto first = SqlitePrefStore::Open(dir.path());
  first->SetString("UnlockedCars", "0,2");
  ASSERT_TRUE(first->Save());
  {
    LogCapture log;
    auto second = SqlitePrefStore::Open(dir.path());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.ContainsText("another game is running")) << log.lines()[0].message;
    EXPECT_TRUE(log.ContainsText("changes will not be kept"));
    EXPECT_EQ(second->GetString("UnlockedCars"), "0,2");
    second->SetString("UnlockedCars", "0,2,5");
    EXPECT_FALSE(second->Save());

    first->SetString("UnlockedCars", "0,2,3");
    ASSERT_TRUE(first->Save());
    second->SetInt("SelectedCar", 5);
    EXPECT_FALSE(second->Save());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  first.reset();
  auto next = SqlitePrefStore::Open(dir.path());
  EXPECT_TRUE(next->connected());
  EXPECT_EQ(next->GetString("UnlockedCars"), "0,2,3");
  EXPECT_FALSE(next->HasKey("SelectedCar"));
  next->SetInt("SelectedCar", 1);
  EXPECT_TRUE(next->Save());
}

}  // namespace
}  // namespace freeride
