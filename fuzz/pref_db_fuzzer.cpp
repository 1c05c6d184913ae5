// The preference database file: whatever bytes lie in prefs.sqlite3, the store opens (moving a damaged
// file aside), reads, writes and saves, and a save that returned survives a reopen.
//
// An input that starts with "ROWS" is not a file but rows for the store's own table, so the fuzzer also
// reaches the row reader with keys, type tags and values of every SQLite storage class:
//   "ROWS" then, per row: key length (1 byte), key bytes, type tag (1 byte, signed), storage class
//   (1 byte: 0 integer, 1 real, 2 text, 3 blob; 8 bytes or a 1-byte length and the bytes follow).
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "fuzz_support.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/prefs/sqlite_pref_store.h"

using namespace freeride;

namespace {

fuzz::ScratchDir& Data() {
  static fuzz::ScratchDir dir("prefs");
  return dir;
}

// Whether the input file was a sound database by SQLite's full check. The store opens with the quick
// check, which cannot see an index that disagrees with its table; such a file was damaged before the
// store touched it, so what the store then reads or writes is not held against it.
bool SoundBeforeOpen(std::string_view bytes) {
  static fuzz::ScratchDir dir("prefs-original");
  dir.Clear();
  auto file = dir.path() / "original.sqlite3";
  fuzz::WriteFile(file, bytes);
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          if (values[0] && static_cast<std::string*>(out)->empty())
            *static_cast<std::string*>(out) = values[0];
          return 0;
        },
        &result, nullptr);
  sqlite3_close(db);
  return result == "ok";
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
  uint8_t Byte() { return Has(1) ? *p_++ : 0; }
  std::string Bytes(size_t n) {
    n = std::min(n, static_cast<size_t>(end_ - p_));
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  uint64_t U64() {
    uint64_t v = 0;
    std::string s = Bytes(8);
    std::memcpy(&v, s.data(), s.size());
    return v;
  }
  bool done() const { return p_ >= end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Builds the store's table from ROWS input; returns what the store must read back from it.
std::map<std::string, PrefValue, std::less<>> WriteRows(Reader in) {
  sqlite3* db = nullptr;
  std::string file = (Data().path() / SqlitePrefStore::kFileName).string();
  FUZZ_CHECK(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "cannot create %s", file.c_str());
  sqlite3_exec(db,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)"
               " WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert,
                     nullptr);
  std::map<std::string, std::optional<PrefValue>, std::less<>> rows;
  while (!in.done()) {
    std::string key = in.Bytes(in.Byte());
    int type = static_cast<int8_t>(in.Byte());
    int storage = in.Byte() % 4;
    sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int(insert, 2, type);
    std::optional<PrefValue> expect;
    if (storage == 0) {
      auto v = static_cast<int64_t>(in.U64());
      sqlite3_bind_int64(insert, 3, v);
      if (type == 0 && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        expect = static_cast<int>(v);
      if (type == 1 && v >= 0 && v <= std::numeric_limits<uint32_t>::max())
        expect = std::bit_cast<float>(static_cast<uint32_t>(v));
    } else if (storage == 1) {
      double d = std::bit_cast<double>(in.U64());
      sqlite3_bind_double(insert, 3, d);  // SQLite stores a NaN as NULL, which the table refuses
    } else {
      std::string bytes = in.Bytes(in.Byte());
      if (storage == 2)
        sqlite3_bind_text64(insert, 3, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else
        sqlite3_bind_blob64(insert, 3, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      if (type == 2) expect = bytes;
    }
    if (sqlite3_step(insert) == SQLITE_DONE) rows[key] = expect;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::map<std::string, PrefValue, std::less<>> readable;
  for (auto& [key, value] : rows)
    if (value) readable.emplace(key, *value);
  return readable;
}

std::optional<PrefValue> Read(const PrefStore& store, std::string_view key) {
  if (!store.HasKey(key)) return std::nullopt;
  // A read of another type gives the default, so two different defaults tell the stored type.
  if (store.GetInt(key, 1) == store.GetInt(key, 2)) return store.GetInt(key, 1);
  float f1 = store.GetFloat(key, 1.5f), f2 = store.GetFloat(key, 2.5f);
  if (std::memcmp(&f1, &f2, sizeof f1) == 0) return f1;
  return store.GetString(key, "");
}

std::unique_ptr<SqlitePrefStore> Open() {
  auto store = SqlitePrefStore::Open(Data().path());
  FUZZ_CHECK(store->connected(), "the store did not open");
  return store;
}

void CheckSaved(const std::map<std::string, PrefValue, std::less<>>& saved, const std::string& deleted) {
  sqlite3* db = nullptr;
  std::string file = (Data().path() / SqlitePrefStore::kFileName).string();
  FUZZ_CHECK(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "cannot reopen");
  sqlite3_stmt* select = nullptr;
  FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &select, nullptr) ==
                 SQLITE_OK,
             "the saved file has no prefs table: %s", sqlite3_errmsg(db));
  auto row = [&](const std::string& key) -> std::optional<PrefValue> {
    sqlite3_reset(select);
    sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (sqlite3_step(select) != SQLITE_ROW) return std::nullopt;
    int64_t v = sqlite3_column_int64(select, 1);
    switch (sqlite3_column_int(select, 0)) {
      case 0:
        return static_cast<int>(v);
      case 1:
        return std::bit_cast<float>(static_cast<uint32_t>(v));
      default: {
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 1));
        return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(select, 1)));
      }
    }
  };
  for (auto& [key, value] : saved) {
    auto got = row(key);
    FUZZ_CHECK(got && SamePrefValue(*got, value), "saved '%s' is not in the file", key.c_str());
  }
  FUZZ_CHECK(!row(deleted), "a deleted key is still in the file");
  sqlite3_finalize(select);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  Data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Data().Clear();
  std::map<std::string, PrefValue, std::less<>> expected;
  bool rows = size >= 4 && std::memcmp(data, "ROWS", 4) == 0;
  if (rows)
    expected = WriteRows(Reader(data + 4, size - 4));
  else
    fuzz::WriteFile(Data().path() / SqlitePrefStore::kFileName, fuzz::Text(data, size));

  {
    auto store = Open();
    for (auto& [key, value] : expected) {
      auto got = Read(*store, key);
      FUZZ_CHECK(got && SamePrefValue(*got, value), "row '%s' did not read back", key.c_str());
    }
    // The game's own keys, every type, over whatever the file held.
    store->GetInt("SelectedCar", 0);
    store->GetFloat("MusicVolume", 1);
    store->GetString("UnlockedCars", "0");
    store->SetInt("SelectedCar", 3);
    store->SetFloat("MusicVolume", 0.25f);
    store->SetString("UnlockedCars", "0,3,5");
    store->SetString(std::string("nul\0key", 7), std::string("a\0b", 3));
    store->SetInt("HideAllAds", 1);
    FUZZ_CHECK(store->Save(), "a save failed");
    store->DeleteKey("HideAllAds");  // saved, then deleted: the next save takes it out of the file
    FUZZ_CHECK(store->Save(), "a save failed");
    if (!store->IntegrityCheck()) {
      FUZZ_CHECK(!rows && !SoundBeforeOpen(fuzz::Text(data, size)), "the store damaged a sound database");
      return 0;  // damaged beyond what the open checks; the store still must not crash on it
    }
  }
  // What the save wrote is in the file once the store is gone. Read with a plain connection: a second
  // Open per input would halve the fuzzer's speed, and the ROWS inputs already check the store's reads.
  CheckSaved({{"SelectedCar", 3},
              {"MusicVolume", 0.25f},
              {"UnlockedCars", std::string("0,3,5")},
              {std::string("nul\0key", 7), std::string("a\0b", 3)}},
             "HideAllAds");
  return 0;
}
