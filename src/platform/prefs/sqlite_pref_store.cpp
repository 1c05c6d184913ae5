#include "platform/prefs/sqlite_pref_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/temp_dir.h"
#include "platform/engine/world.h"
#include "platform/prefs/storage_target.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

// The type column. Floats are stored as their 32-bit pattern in an INTEGER: a REAL would turn NaN into
// NULL and -0 into 0.
constexpr int kIntType = 0;
constexpr int kFloatType = 1;
constexpr int kStringType = 2;

// A page of the WAL: the page itself and its frame header, at the default page size.
constexpr int kWalBytesPerPage = 4096 + 24;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)"
    " WITHOUT ROWID";

std::string SqliteError(sqlite3* db) {
  return fmt::format("{} (code {})", sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Runs `sql` to the end; the first column of its first row goes to `first`.
int Run(sqlite3* db, const char* sql, std::string* first = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool got = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && !got) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *first = text ? text : "";
      got = true;
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const char* SynchronousPragma(const SqlitePrefOptions& options) {
  return options.fullDurability ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Creates `dir` and its missing parents, readable by this user only. Existing directories are left alone.
bool EnsurePrivateDirectory(fs::path dir, std::string* why) {
  if (!dir.has_filename()) dir = dir.parent_path();  // "a/b/" -> "a/b"
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        *why = fmt::format("{} is not a directory", p.string());
        return false;
      }
      break;
    }
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) == 0) {
      ::chmod(it->c_str(), 0700);  // the umask may have taken bits away
    } else if (errno != EEXIST) {
      *why = fmt::format("cannot create {}: {}", it->string(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

// SQLite creates the database with 0644 minus the umask, and its -wal/-shm with the database's mode, so
// creating the empty database ourselves makes all three private without touching the process umask.
std::optional<std::string> CreatePrivateFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    return fmt::format("cannot create it: {}", std::strerror(errno));
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  // A WAL left without its database belongs to nothing; SQLite would replay it into the new file.
  std::error_code ec;
  fs::remove(WithSuffix(path, "-wal"), ec);
  fs::remove(WithSuffix(path, "-shm"), ec);
  return std::nullopt;
}

// The database's own name and those SQLite gives its companion files.
constexpr std::string_view kAllSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr std::string_view kJournalOnly[] = {"-journal"};

// Moves the files named `path` + each suffix to the first free `<name>.damaged-N` + suffix, keeping
// SQLite's naming so that they can be opened together for a look. The first that exists must move; a
// later one that cannot is removed, as it must not be replayed into a fresh database.
std::optional<fs::path> MoveAside(const fs::path& path, std::span<const std::string_view> suffixes,
                                  std::string* why) {
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = WithSuffix(path, fmt::format(".damaged-{}", n));
    if (std::any_of(std::begin(kAllSuffixes), std::end(kAllSuffixes),
                    [&](std::string_view s) { return Exists(WithSuffix(aside, s)); }))
      continue;
    bool first = true;
    for (std::string_view suffix : suffixes) {
      fs::path from = WithSuffix(path, suffix);
      if (!Exists(from)) continue;  // a link planted as the WAL may have no database
      std::error_code ec;
      fs::rename(from, WithSuffix(aside, suffix), ec);
      if (ec && first) {
        *why = ec.message();
        return std::nullopt;
      }
      if (ec) fs::remove(from, ec);
      first = false;
    }
    return aside;
  }
  *why = "no free name";
  return std::nullopt;
}

struct OpenError {
  std::string what;
  bool damaged = false;
  bool planted = false;   // a link where a file of ours belongs: moved aside like damage, never followed
  bool readOnly = false;  // the file or its directory cannot be written: open it for reading only
};

// What makes a file at `file` not the game's own, or nullopt when it is a regular file of one name (or
// there is none). A symbolic link (planted, or left by a tool) would make SQLite read, convert to WAL and
// write whatever it points at, or create its target elsewhere; a second hard link shares the file with
// another name, which every write would change too (and its mode); anything else is no database.
std::optional<std::string> NotOurs(const fs::path& file, bool* planted) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return std::nullopt;
  const std::string name = file.filename().string();
  *planted = true;
  if (S_ISLNK(st.st_mode)) return fmt::format("{} is a symbolic link", name);
  if (S_ISREG(st.st_mode) && st.st_nlink > 1)
    return fmt::format("{} has {} hard links", name, static_cast<unsigned long>(st.st_nlink));
  *planted = false;
  if (!S_ISREG(st.st_mode)) return fmt::format("{} is not a regular file", name);
  return std::nullopt;
}

// Only the files' own names are checked: SQLite's own no-follow flag also refuses a data directory
// reached through a link, which is the player's business. The rollback journal is checked on its own
// (ForeignJournal): a WAL database never writes one, so only it goes when it is not ours.
std::optional<OpenError> CheckOwnFiles(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    bool planted = false;
    if (auto why = NotOurs(WithSuffix(path, suffix), &planted)) return OpenError{*why, false, planted};
  }
  return std::nullopt;
}

// Whatever sits at -journal when it is not a regular file of one name: SQLite's hot-journal check opens
// it before the database is read, and a named pipe there would block that open for ever.
std::optional<std::string> ForeignJournal(const fs::path& path) {
  bool planted = false;
  return NotOurs(WithSuffix(path, "-journal"), &planted);
}

// Why the game cannot write its database (a read-only file system, an immutable file, no permission),
// or nullopt when it can. SQLite needs to write the directory too, for the -wal and -shm files.
std::optional<std::string> WhyNotWritable(const fs::path& path) {
  for (const fs::path& p : {path, path.parent_path()}) {
    if (::access(p.c_str(), W_OK) != 0) return fmt::format("{}: {}", p.string(), std::strerror(errno));
  }
  return std::nullopt;
}

// "file:" URI for `path`, every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path, std::string_view query) {
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c))
      uri += static_cast<char>(c);
    else
      uri += fmt::format("%{:02X}", c);
  }
  return uri + "?" + std::string(query);
}

// Closes a connection without letting it checkpoint: the files of a damaged database stay as found.
void CloseUntouched(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

// Reads every row into `values`. Rows of a type this build does not know are skipped, not fatal.
std::optional<OpenError> LoadValues(sqlite3* db, const fs::path& path, MemoryPrefStore& values) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
  // SQLITE_ERROR here means a prefs table of another shape: not a file of ours.
  if (rc != SQLITE_OK)
    return OpenError{"reading: " + SqliteError(db), (rc & 0xff) == SQLITE_ERROR || IsDamage(rc)};
  int skipped = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string_view key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    int type = sqlite3_column_int(stmt, 1);
    int storage = sqlite3_column_type(stmt, 2);
    sqlite3_int64 number = storage == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 2) : 0;
    bool ok = true;
    if (type == kIntType && storage == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
      values.Put(key, static_cast<int>(number));
    } else if (type == kFloatType && storage == SQLITE_INTEGER && number >= 0 &&
               number <= std::numeric_limits<std::uint32_t>::max()) {
      values.Put(key, std::bit_cast<float>(static_cast<std::uint32_t>(number)));
    } else if (type == kStringType && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
      auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
      values.Put(key, std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 2))));
    } else {
      ok = false;
    }
    skipped += !ok;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return OpenError{"reading: " + SqliteError(db), IsDamage(rc)};
  if (skipped) Log::Warning("prefs: skipped {} unreadable rows in {}", skipped, path.string());
  return std::nullopt;
}

// Opens `name` (a path or a "file:" URI) for reading only and loads it into `values`; the connection is
// closed again, untouched. `path` is the database's own path, for the messages.
std::optional<OpenError> ReadInto(const std::string& name, int flags, const fs::path& path,
                                  MemoryPrefStore& values) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  std::string table;
  if (rc == SQLITE_OK)
    rc = Run(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &table);
  std::optional<OpenError> error;
  if (rc != SQLITE_OK)
    error = OpenError{"opening it to read: " + (db ? SqliteError(db) : std::string(sqlite3_errstr(rc)))};
  else if (!table.empty())  // else nothing was ever saved
    error = LoadValues(db, path, values);
  CloseUntouched(db);
  return error;
}

// Loads a database the game cannot write, writing nothing beside it. With another game writing it
// (`liveWriter`) it is read in place, as SQLite's readers do. Otherwise its -shm may be missing, which a
// reader of a WAL database needs and cannot create in a read-only directory, and a reader opens whatever
// sits at -journal first: so the database and its WAL are copied to a private temporary directory and
// read there. Without room for the copy the main file is read as unchanging, and `*unread` says that the
// saves still in the WAL are missing.
std::optional<OpenError> ReadOnly(const fs::path& path, bool liveWriter, MemoryPrefStore& values,
                                  std::string* unread) {
  if (auto error = CheckOwnFiles(path)) return error;
  if (!Exists(path)) return std::nullopt;  // nothing was ever saved
  if (liveWriter && !ForeignJournal(path))
    return ReadInto(FileUri(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path, values);
  const fs::path wal = WithSuffix(path, "-wal");
  std::string why;
  try {
    TempDir copy("freeride-prefs");
    const fs::path to = copy.path() / path.filename();
    std::error_code ec;
    fs::copy_file(path, to, ec);
    if (!ec && Exists(wal)) fs::copy_file(wal, WithSuffix(to, "-wal"), ec);
    if (!ec) return ReadInto(to.string(), SQLITE_OPEN_READWRITE, path, values);
    why = ec.message();
  } catch (const std::exception& e) {
    why = e.what();
  }
  std::error_code ec;
  if (Exists(wal) && fs::file_size(wal, ec) > 0)
    *unread = fmt::format("the last saves, in {}, could not be read (no room for a copy: {})",
                          wal.filename().string(), why);
  return ReadInto(FileUri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path, values);
}

// Opens the database into `*out` (which the caller closes, also after an error), checks it and loads it.
std::optional<OpenError> OpenDatabase(const fs::path& path, const SqlitePrefOptions& options, sqlite3** out,
                                      bool* wal, MemoryPrefStore& values) {
  if (auto error = CheckOwnFiles(path)) return error;
  if (Exists(path)) {
    if (auto why = WhyNotWritable(path)) return OpenError{*why, false, false, true};
  }
  if (auto what = ForeignJournal(path)) {
    // Only the journal goes: the database beside it is the player's.
    std::string why;
    auto aside = MoveAside(path, kJournalOnly, &why);
    if (!aside)  // then read as on a read-only disk, which never opens the journal
      return OpenError{fmt::format("{}, and it cannot be moved aside: {}", *what, why), false, false,
                       Exists(path)};
    Log::Warning("prefs: {}; moved it to {}", *what, WithSuffix(*aside, "-journal").filename().string());
  }
  if (auto error = CreatePrivateFile(path)) return OpenError{*error};
  int rc = sqlite3_open_v2(path.c_str(), out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3* db = *out;
  if (rc != SQLITE_OK) return OpenError{db ? SqliteError(db) : sqlite3_errstr(rc), IsDamage(rc)};
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  auto failed = [db](int rc, std::string_view step) {
    return OpenError{fmt::format("{}: {}", step, SqliteError(db)), IsDamage(rc)};
  };

  // The first statement reads the header, so a file that is not a database fails here. So does a header
  // this build cannot use, which is damage too, or the game could never save again: SQLITE_ERROR for an
  // unknown schema format; a newer file format version opens read-only, which on a file we may write
  // can only be the header's doing.
  std::string mode;
  rc = Run(db, fmt::format("PRAGMA journal_mode={}", kJournalMode).c_str(), &mode);
  if (sqlite3_db_readonly(db, "main") == 1 && ::access(path.c_str(), W_OK) == 0)
    return OpenError{"its file format version is newer than this build can write", true};
  if (rc) {
    OpenError error = failed(rc, "switching to WAL");
    // SQLite answers some malformed schemas by running out of memory while it parses them: from a file
    // of a few pages that is the file's doing (and a machine truly out of memory fails the game anyway).
    error.damaged |= (rc & 0xff) == SQLITE_ERROR || (rc & 0xff) == SQLITE_NOMEM;
    return error;
  }
  *wal = mode == "wal";
  if (mode != kJournalMode)
    Log::Warning("prefs: {} runs in journal mode '{}', not {}", path.string(), mode, kJournalMode);
  // Checkpoints run on the checkpointer thread; an automatic one would stall a save for a frame or more.
  if ((rc = Run(db, "PRAGMA wal_autocheckpoint=0"))) return failed(rc, "configuring");
  if ((rc = Run(db, SynchronousPragma(options)))) return failed(rc, "configuring");
  // A WAL that starts over is cut back to this size, so one burst of saves does not hold its space. Not
  // with full durability, whose WAL is kept long ahead of its last frame on purpose.
  if (*wal && !options.fullDurability) {
    const std::string limit = fmt::format("PRAGMA journal_size_limit={}",
                                          std::max(1LL, 1LL * options.checkpointPages) * kWalBytesPerPage);
    if ((rc = Run(db, limit.c_str()))) return failed(rc, "configuring");
  }

  std::string check;
  if ((rc = Run(db, "PRAGMA quick_check", &check))) return failed(rc, "checking");
  if (check != "ok") return OpenError{"quick_check: " + check, true};

  if ((rc = Run(db, kCreateTable))) {
    OpenError error = failed(rc, "creating the table");
    error.damaged |= (rc & 0xff) == SQLITE_ERROR;  // a clashing index or view named prefs
    return error;
  }
  if (auto error = LoadValues(db, path, values)) return error;
  // The WAL a killed session left behind goes into the database now that the file passed its checks and
  // nothing else runs: each session then starts with an empty one instead of growing the last.
  if (*wal) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return std::nullopt;
}

struct Statement {
  sqlite3_stmt** stmt;
  const char* sql;
};

// A prefs that reads like ours but refuses our writes (a view, a table without a unique key) is not a
// file of ours either: SQLITE_ERROR here counts as damage, so the file is moved aside instead of leaving
// the game unable to save at every launch.
std::optional<OpenError> Prepare(sqlite3* db, std::span<const Statement> statements) {
  for (const Statement& s : statements) {
    int rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK)
      return OpenError{fmt::format("preparing '{}': {}", s.sql, SqliteError(db)),
                       (rc & 0xff) == SQLITE_ERROR || IsDamage(rc)};
  }
  return std::nullopt;
}

void Finalize(std::span<const Statement> statements) {
  for (const Statement& s : statements) {
    sqlite3_finalize(*s.stmt);
    *s.stmt = nullptr;
  }
}

}  // namespace

// Copies the WAL back into the database on its own thread and connection, once per `pages` frames
// committed. PASSIVE: it never waits for, or blocks, the main connection. SQLite writes the WAL from its
// start again only after a checkpoint that got to its end, which cannot happen while saves keep coming;
// so a checkpoint that fell behind is repeated once saves have paused. A burst longer than
// kWalLimitFactor times `pages` is cut short by the saving thread itself (SqlitePrefStore::TruncateWal).
class SqlitePrefStore::Checkpointer {
 public:
  Checkpointer(sqlite3* db, int pages)
      : db_(db), pages_(pages), thread_(World::StartThread([this] { Run(); })) {}

  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close_v2(db_);
  }

  // After each commit, on the main thread.
  void Committed(int walPages) {
    commits_.fetch_add(1, std::memory_order_relaxed);
    if (walPages < lastPages_) wokenAt_ = 0;  // the WAL started over
    lastPages_ = walPages;
    if (walPages - wokenAt_ >= pages_) {
      wokenAt_ = walPages;
      {
        std::lock_guard lock(mutex_);
        pending_ = true;
      }
      wake_.notify_one();
    }
  }

  int count() const { return count_.load(std::memory_order_relaxed); }

  // Waits for a checkpoint in progress and keeps the next from starting while held: SQLite refuses a
  // second checkpoint outright, without waiting, while one runs.
  std::unique_lock<std::mutex> Hold() { return std::unique_lock(running_); }

 private:
  static constexpr std::chrono::milliseconds kPause{100};

  void Run() {
    pthread_setname_np(pthread_self(), "prefs-checkpoint");
    auto woken = [this] { return pending_ || stop_; };
    bool behind = false;
    unsigned seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
      if (!behind) {
        wake_.wait(lock, woken);
      } else if (!wake_.wait_for(lock, kPause, woken)) {
        unsigned commits = commits_.load(std::memory_order_relaxed);
        if (commits != seen) {  // still saving: look again after the next pause
          seen = commits;
          continue;
        }
      }
      if (stop_) return;
      pending_ = false;
      seen = commits_.load(std::memory_order_relaxed);
      lock.unlock();
      int frames = 0, copied = 0;
      std::unique_lock hold(running_);
      int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
      hold.unlock();
      if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        Log::Warning("prefs: checkpoint failed: {}", SqliteError(db_));
      // Behind when saves came in meanwhile: `frames` is only the WAL as the checkpoint started.
      behind = rc == SQLITE_BUSY ||
               (rc == SQLITE_OK && (copied < frames || commits_.load(std::memory_order_relaxed) != seen));
      count_.fetch_add(1, std::memory_order_relaxed);
      lock.lock();
    }
  }

  sqlite3* const db_;
  const int pages_;
  int lastPages_ = 0;  // main thread only
  int wokenAt_ = 0;    // main thread only
  std::atomic<unsigned> commits_{0};
  std::mutex mutex_;
  std::mutex running_;  // held while a checkpoint runs
  std::condition_variable wake_;
  bool pending_ = false;
  bool stop_ = false;
  std::atomic<int> count_{0};
  std::thread thread_;  // last: starts once everything above exists
};

namespace {

enum class DirLock { Taken, Busy, Unavailable };

// Two games on one data directory would each save their own unlock list over the other's. The lock is
// on the directory itself: no file of its own that could be planted or left behind, and it works on a
// read-only file system too. The system lets go of it when the process ends, however it ends.
DirLock LockDirectory(const fs::path& dir, int* fd) {
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return DirLock::Unavailable;
  if (::flock(d, LOCK_EX | LOCK_NB) == 0) {
    *fd = d;
    return DirLock::Taken;
  }
  const bool busy = errno == EWOULDBLOCK;
  ::close(d);
  return busy ? DirLock::Busy : DirLock::Unavailable;  // a file system without locks: nothing better to do
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& dataDir, SqlitePrefOptions options) {
  std::string why;
  std::unique_ptr<SqlitePrefStore> store = Connect(dataDir, options, false, &why);
  if (store) {
    // Said once: every later save fails quietly, and the game goes on with what it shows.
    if (store->readOnly_)
      Log::Warning("prefs: {}; showing the stored values, changes will not be kept", store->failure_);
    return store;
  }
  // Memory only, from the defaults; each save tries the file again, and the first that reaches it writes
  // everything changed since.
  store.reset(new SqlitePrefStore());
  store->path_ = dataDir / kFileName;
  store->options_ = options;
  store->failure_ = why;
  Log::Error("prefs: {}; progress will not be kept until the store can be saved", why);
  return store;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Connect(const fs::path& dataDir,
                                                          const SqlitePrefOptions& options, bool locked,
                                                          std::string* failure) {
  std::string why;
  if (!EnsurePrivateDirectory(dataDir, &why)) {
    *failure = fmt::format("cannot use data directory {}: {}", dataDir.string(), why);
    return nullptr;
  }
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore());
  store->path_ = dataDir / kFileName;
  store->options_ = options;
  store->loaded_ = true;
  const std::string name = store->path_.string();
  if (!locked && LockDirectory(dataDir, &store->lockFd_) == DirLock::Busy) {
    // The other game saves; this one shows what was saved and keeps nothing, as on a read-only disk.
    std::string unread;
    if (auto error = ReadOnly(store->path_, true, store->values_, &unread)) {
      *failure = fmt::format("another game is running on {}, and {} cannot be read: {}", dataDir.string(),
                             name, error->what);
      return nullptr;
    }
    store->readOnly_ = true;
    store->failure_ =
        fmt::format("another game is running on {}{}", dataDir.string(), unread.empty() ? "" : "; " + unread);
    return store;
  }
  bool wal = false;
  const Statement statements[] = {
      {&store->begin_, "BEGIN IMMEDIATE"},
      {&store->commit_, "COMMIT"},
      {&store->rollback_, "ROLLBACK"},
      {&store->upsert_,
       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
       " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&store->erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&store->eraseAll_, "DELETE FROM prefs"},
  };
  auto error = OpenDatabase(store->path_, options, &store->db_, &wal, store->values_);
  if (!error) error = Prepare(store->db_, statements);
  if (error && (error->damaged || error->planted)) {
    Finalize(statements);
    CloseUntouched(store->db_);
    store->db_ = nullptr;
    store->values_.DeleteAll();
    const char* what = error->planted ? "not ours" : "damaged";
    auto aside = MoveAside(store->path_, kAllSuffixes, &why);
    if (!aside) {
      *failure = fmt::format("{} is {} ({}) and cannot be moved aside: {}", name, what, error->what, why);
      return nullptr;
    }
    Log::Error("prefs: {} is {} ({}); moved it to {} and starting from defaults", name, what, error->what,
               aside->filename().string());
    error = OpenDatabase(store->path_, options, &store->db_, &wal, store->values_);
    if (!error) error = Prepare(store->db_, statements);
  }
  if (error && error->readOnly) {
    const std::string whyNot = error->what;  // found before any connection was made
    std::string unread;
    error = ReadOnly(store->path_, false, store->values_, &unread);
    if (!error) {
      store->readOnly_ = true;
      store->failure_ =
          fmt::format("{} cannot be written ({}){}", name, whyNot, unread.empty() ? "" : "; " + unread);
      return store;
    }
  }
  if (error) {
    *failure = fmt::format("cannot open {}: {}", name, error->what);
    return nullptr;
  }

  if (wal) {
    int pages = std::max(1, options.checkpointPages);
    sqlite3* ckpt = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &ckpt, SQLITE_OPEN_READWRITE, nullptr);
    std::string mode;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(ckpt, options.busyTimeoutMs);
      rc = Run(ckpt, "PRAGMA journal_mode", &mode);  // a first read attaches the connection to the WAL
      if (rc == SQLITE_OK) rc = Run(ckpt, SynchronousPragma(options));
    }
    if (rc == SQLITE_OK && mode == "wal") {
      store->checkpointer_ = std::make_unique<Checkpointer>(ckpt, pages);
    } else {
      Log::Warning("prefs: no background checkpoints for {} ({}); saves will checkpoint", name,
                   ckpt ? SqliteError(ckpt) : sqlite3_errstr(rc));
      sqlite3_close_v2(ckpt);
      sqlite3_wal_autocheckpoint(store->db_, pages);
    }
    std::string pageSize;
    if (store->checkpointer_ && options.fullDurability &&
        Run(store->db_, "PRAGMA page_size", &pageSize) == 0) {
      store->walFrameBytes_ = 24 + std::atoi(pageSize.c_str());
    }
    // Registered last: it replaces the automatic checkpoint's own hook.
    if (store->checkpointer_) sqlite3_wal_hook(store->db_, &SqlitePrefStore::OnCommit, store.get());
  }
  return store;
}

SqlitePrefStore::~SqlitePrefStore() {
  Disconnect(false);
  if (lockFd_ >= 0) ::close(lockFd_);  // after the last write
}

void SqlitePrefStore::Disconnect(bool untouched) {
  if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
  checkpointer_.reset();
  if (walFd_ >= 0) ::close(walFd_);
  walFd_ = -1;
  walPages_ = walFrameBytes_ = 0;
  walEnd_ = 0;
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (!db_) return;
  if (untouched) {
    CloseUntouched(db_);
  } else if (sqlite3_close_v2(db_) != SQLITE_OK) {  // the last connection checkpoints and removes the WAL
    Log::Error("prefs: closing {}: {}", path_.string(), SqliteError(db_));
  }
  db_ = nullptr;
}

void SqlitePrefStore::TakeConnection(SqlitePrefStore& other) {
  db_ = std::exchange(other.db_, nullptr);
  for (auto [mine, theirs] : {std::pair{&begin_, &other.begin_},
                              {&commit_, &other.commit_},
                              {&rollback_, &other.rollback_},
                              {&upsert_, &other.upsert_},
                              {&erase_, &other.erase_},
                              {&eraseAll_, &other.eraseAll_}})
    *mine = std::exchange(*theirs, nullptr);
  checkpointer_ = std::move(other.checkpointer_);
  walPages_ = other.walPages_;
  walFrameBytes_ = other.walFrameBytes_;
  walFd_ = std::exchange(other.walFd_, -1);
  walEnd_ = other.walEnd_;
  readOnly_ = other.readOnly_;
  if (other.lockFd_ >= 0) lockFd_ = std::exchange(other.lockFd_, -1);
  if (checkpointer_) sqlite3_wal_hook(db_, &SqlitePrefStore::OnCommit, this);
}

bool SqlitePrefStore::Reconnect(std::string* why) {
  auto fresh = Connect(path_.parent_path(), options_, lockFd_ >= 0, why);
  if (fresh && fresh->readOnly_) *why = fresh->failure_;
  if (!fresh || fresh->readOnly_) return false;
  if (loaded_) {
    // The file holds whatever it holds; the next write makes it what the game holds.
    clearAll_ = true;
    dirty_.clear();
    for (const auto& [key, value] : values_.values()) dirty_.emplace(key);
  } else {
    // The game ran from the defaults: what it changed goes over the file, the rest of the file stays.
    for (const auto& [key, value] : fresh->values_.values())
      if (!clearAll_ && !dirty_.contains(key)) values_.Put(key, value);
  }
  TakeConnection(*fresh);
  loaded_ = true;
  return true;
}

bool SqlitePrefStore::StartOver(const std::string& why) {
  Disconnect(true);
  std::string moveWhy;
  auto aside = MoveAside(path_, kAllSuffixes, &moveWhy);
  if (!aside) {
    Log::Error("prefs: {} is damaged ({}) and cannot be moved aside: {}", path_.string(), why, moveWhy);
    return false;
  }
  Log::Error("prefs: {} is damaged ({}); moved it to {} and writing every value into a fresh one",
             path_.string(), why, aside->filename().string());
  std::string failure;
  if (Reconnect(&failure)) return true;
  Log::Error("prefs: {}", failure);
  return false;
}

int SqlitePrefStore::OnCommit(void* self, sqlite3*, const char*, int walPages) {
  auto* store = static_cast<SqlitePrefStore*>(self);
  store->walPages_ = walPages;
  store->checkpointer_->Committed(walPages);
  return SQLITE_OK;
}

// A durable commit is one sync, but a sync that must also record a grown file size costs about twice as
// much (~290 us against ~130 us on our test machine), and a WAL only grows. So in full-durability mode the
// file is kept a stretch of written zeros ahead of the last frame, 1 MiB at a time; SQLite reads zeros as
// the end of the log. Safe because this connection, on this thread, is the WAL's only writer (the
// checkpointer only reads it) and the zeros only ever go past the file's current end.
void SqlitePrefStore::KeepWalAhead() {
  constexpr int kWalHeader = 32, kSlackFrames = 32, kGrowFrames = 256;
  const off_t needed = kWalHeader + off_t(walPages_ + kSlackFrames) * walFrameBytes_;
  if (needed <= walEnd_) return;
  if (walFd_ < 0) walFd_ = ::open(WithSuffix(path_, "-wal").c_str(), O_WRONLY | O_CLOEXEC);
  struct stat st;
  if (walFd_ < 0 || ::fstat(walFd_, &st) != 0) {
    walFrameBytes_ = 0;  // not worth a second try
    return;
  }
  walEnd_ = st.st_size;
  static constexpr char kZeros[64 * 1024] = {};
  const off_t target = needed + off_t(kGrowFrames) * walFrameBytes_;
  while (walEnd_ < target) {
    ssize_t n = ::pwrite(walFd_, kZeros, size_t(std::min<off_t>(sizeof kZeros, target - walEnd_)), walEnd_);
    if (n <= 0) return;  // a full disk: the next commit reports it
    walEnd_ += n;
  }
}

int SqlitePrefStore::checkpointCount() const {
  return checkpointer_ ? checkpointer_->count() : 0;
}

void SqlitePrefStore::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void SqlitePrefStore::Put(std::string_view key, PrefValue value) {
  if (values_.Put(key, std::move(value))) MarkDirty(key);
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  if (values_.Erase(key)) MarkDirty(key);
}

void SqlitePrefStore::DeleteAll() {
  values_.DeleteAll();
  dirty_.clear();
  clearAll_ = true;
}

std::optional<std::string> SqlitePrefStore::Step(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  std::optional<std::string> error;
  if (rc != SQLITE_DONE) error = SqliteError(db_);
  sqlite3_reset(stmt);
  return error;
}

std::optional<std::string> SqlitePrefStore::WriteChanges() {
  if (auto error = Step(begin_)) return error;
  if (clearAll_) {
    if (auto error = Step(eraseAll_)) return error;
  }
  for (const std::string& key : dirty_) {
    const PrefValue* value = values_.Find(key);
    sqlite3_stmt* stmt = value ? upsert_ : erase_;
    int rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) {
      if (auto* i = std::get_if<int>(value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kIntType);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, *i);
      } else if (auto* f = std::get_if<float>(value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kFloatType);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, std::bit_cast<std::uint32_t>(*f));
      } else {
        const std::string& s = std::get<std::string>(*value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kStringType);
        if (rc == SQLITE_OK)
          rc = sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    if (rc != SQLITE_OK) return fmt::format("binding {}: {}", key, sqlite3_errstr(rc));
    if (auto error = Step(stmt)) return error;
  }
  return Step(commit_);
}

std::optional<SqlitePrefStore::WriteError> SqlitePrefStore::Write() {
  if (!db_) {
    std::string why;
    if (!Reconnect(&why)) return WriteError{why};
  }
  auto error = WriteChanges();
  if (!error) return std::nullopt;
  const int code = sqlite3_extended_errcode(db_);
  if (!sqlite3_get_autocommit(db_)) Step(rollback_);
  return WriteError{*error, IsDamage(code), (code & 0xff) == SQLITE_FULL};
}

bool SqlitePrefStore::TruncateWal() {
  std::unique_lock<std::mutex> hold;
  if (checkpointer_) hold = checkpointer_->Hold();
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  walEnd_ = 0;  // the file is shorter now; the zeros ahead are gone
  return rc == SQLITE_OK;
}

bool SqlitePrefStore::Save() {
  if (dirty_.empty() && !clearAll_) return true;
  if (readOnly_) return false;  // said at open
  auto error = Write();
  // A file can pass every check at open and still turn out damaged when written: left as it is, no save
  // would ever succeed again on this device.
  if (error && error->damaged && StartOver(error->what)) error = Write();
  // A full disk may be the WAL's own doing: copied into the database and cut to nothing, it gives its
  // space back.
  if (error && error->full && db_ && TruncateWal()) error = Write();
  if (!error) {
    dirty_.clear();
    clearAll_ = false;
    if (!failure_.empty()) Log::Info("prefs: saving {} works again", path_.string());
    failure_.clear();
    // Background checkpoints cannot catch up with a long burst of saves; past a few times their
    // threshold the WAL is cut here, before it can outgrow the free space.
    if (checkpointer_ && walPages_ >= kWalLimitFactor * std::max(1LL, 1LL * options_.checkpointPages) &&
        TruncateWal())
      walPages_ = 0;
    if (walFrameBytes_) KeepWalAhead();
    WriteThrough();
    return true;
  }
  // Once per reason: on a full disk every save fails the same way until space comes back.
  if (error->what != failure_)
    Log::Error("prefs: saving {} failed: {}; {} unsaved changes kept for the next save", path_.string(),
               error->what, pendingChanges());
  failure_ = error->what;
  return false;
}

bool SqlitePrefStore::IntegrityCheck() {
  if (!db_) {
    Log::Error("prefs: integrity check of {}: no database is open", path_.string());
    return false;
  }
  std::string result;
  int rc = Run(db_, "PRAGMA integrity_check", &result);
  if (rc != SQLITE_OK) {
    Log::Error("prefs: integrity check of {} failed: {}", path_.string(), SqliteError(db_));
    return false;
  }
  if (result != "ok") {
    Log::Error("prefs: integrity check of {}: {}", path_.string(), result);
    return false;
  }
  return true;
}

}  // namespace freeride
