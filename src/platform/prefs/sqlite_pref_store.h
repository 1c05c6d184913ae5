// The game's persistent preferences: values in memory, flushed to prefs.sqlite3 (WAL) by Save().
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/memory_pref_store.h"
#include "platform/engine/pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace freeride {

struct SqlitePrefOptions {
  // false: synchronous=NORMAL, a save survives the process being killed once Save() returned, but the
  // last saves before a power cut may be lost. true: synchronous=FULL, every Save() is on disk when it
  // returns (one sync per save); the store must then be the database's only writer, as it extends the WAL
  // file itself.
  bool fullDurability = false;
  // The background thread copies the WAL back into the database each time this many pages were committed
  // (a save is a page or two). Small, so that the WAL stays a small part of a nearly full disk; a save
  // cuts the WAL itself when it reaches kWalLimitFactor times this.
  int checkpointPages = 64;
  // How long a save waits for another connection's write lock before it fails.
  int busyTimeoutMs = 250;
};

// Reads and writes only touch memory; Save() writes what changed since the last successful Save in one
// transaction. Use from one thread; a background thread of its own runs the WAL checkpoints so that no
// save pays for one. The destructor does not save.
class SqlitePrefStore final : public PrefStore {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite3";
  static constexpr int kWalLimitFactor = 2;

  // Creates the data directory (0700) if needed and locks it for this store. A damaged database is moved
  // aside as prefs.sqlite3.damaged-N and the store starts empty; so is a symbolic link or a hard-linked
  // file in place of the database or its -wal/-shm (never followed, never written through); anything but
  // a regular file at -journal is moved aside alone. A database that cannot be written (a read-only file
  // system or file), or whose directory another store holds, is read and its values show: Save() returns
  // false, and one warning says so. When no database can be opened at all (the directory cannot be
  // created, the file cannot be opened) the store starts from the defaults in memory, says once that
  // progress will not be kept, and each Save() tries the file again: the first that reaches it writes
  // every change made since over what the file holds. Damage that only a write finds is handled by
  // Save(): the file is moved aside the same way and every value the store holds goes into a fresh one.
  static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& dataDir,
                                               SqlitePrefOptions options = {});
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  int GetInt(std::string_view key, int def = 0) const override { return values_.GetInt(key, def); }
  float GetFloat(std::string_view key, float def = 0) const override { return values_.GetFloat(key, def); }
  std::string GetString(std::string_view key, std::string_view def = "") const override {
    return values_.GetString(key, def);
  }
  bool HasKey(std::string_view key) const override { return values_.HasKey(key); }

  void SetInt(std::string_view key, int value) override { Put(key, value); }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

  bool Save() override;

  std::optional<std::string> Describe(std::string_view key) const override { return values_.Describe(key); }

  // PRAGMA integrity_check over the whole file; logs the first problem when it is not "ok".
  bool IntegrityCheck();

  const std::filesystem::path& path() const { return path_; }
  // Whether saves can reach the file: false while on memory only, and for a store that only reads.
  bool connected() const { return db_ != nullptr; }
  // Keys set or deleted since the last successful Save (a DeleteAll counts as one).
  size_t pendingChanges() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  // Checkpoints the background thread has run.
  int checkpointCount() const;

 private:
  class Checkpointer;

  SqlitePrefStore() = default;
  // Open without its log lines: nullptr with the reason when no database can be opened. `locked`: the
  // caller holds the data directory's lock already.
  static std::unique_ptr<SqlitePrefStore> Connect(const std::filesystem::path& dataDir,
                                                  const SqlitePrefOptions& options, bool locked,
                                                  std::string* failure);
  static int OnCommit(void* self, sqlite3* db, const char* name, int walPages);
  void KeepWalAhead();
  void Put(std::string_view key, PrefValue value);
  void MarkDirty(std::string_view key);
  // Both return SQLite's error text when the statement failed.
  std::optional<std::string> WriteChanges();
  std::optional<std::string> Step(sqlite3_stmt* stmt);
  struct WriteError {
    std::string what;
    bool damaged = false;
    bool full = false;  // SQLITE_FULL: the disk, or SQLite's own size limit
  };
  // Copies the whole WAL into the database and cuts the file to nothing; false when it could not.
  bool TruncateWal();
  // One attempt at writing the changes, rolled back when it fails.
  std::optional<WriteError> Write();
  // Moves a database that a write found damaged aside and connects to a fresh one.
  bool StartOver(const std::string& why);
  // Connects to the database file anew, or says why it cannot. What the store holds is then written at the
  // next write: everything when it was loaded from a file, else what changed over what the file holds.
  bool Reconnect(std::string* why);
  // Lets go of the connection, its statements and its checkpointer. `untouched`: no checkpoint on the way
  // out, so the files of a damaged database stay as found.
  void Disconnect(bool untouched);
  void TakeConnection(SqlitePrefStore& other);

  std::filesystem::path path_;
  SqlitePrefOptions options_;
  MemoryPrefStore values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  bool readOnly_ = false;  // the file cannot be written: values are shown, changes are not kept
  bool loaded_ = false;    // the values started from a file's, not from the defaults
  // Why the last save failed (for a read-only store, why none can work), already logged; empty after one
  // that worked.
  std::string failure_;
  int lockFd_ = -1;  // the data directory, locked while this store may write there

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::unique_ptr<Checkpointer> checkpointer_;

  // WAL frames after the last commit, and the full-durability WAL growth (walFrameBytes_ 0: off).
  int walPages_ = 0;
  int walFrameBytes_ = 0;
  int walFd_ = -1;
  long long walEnd_ = 0;
};

}  // namespace freeride
