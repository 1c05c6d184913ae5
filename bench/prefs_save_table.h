// What a preference save costs on the frame: the SQLite store's saves against a raw durable write and the
// naive rewrite-the-whole-file store, with percentiles, since one slow save in a thousand drops a frame.
// Shared by prefs_bench (the table on its own) and freeride_bench (the whole performance table).
#pragma once

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs/sqlite_pref_store.h"

namespace freeride::prefs_bench {

namespace fs = std::filesystem;

// Times five ways of making a small write durable or saved, and turns the samples into a table of
// rows, ratios and pass/fail goals. Run gives each case its own subdirectory, and each case hands
// Measure a step to time, with its changes made in an untimed prepare where the store is involved.
// Measure drops the warm-up rounds and passes the rest to Summarise. Times are in microseconds
// throughout, and any failed operation ends the process, so no row contains a failed save.
inline constexpr int kWarmup = 200;
inline constexpr int kRuns = 5000;
inline constexpr int kKeys = 40;

struct Stats {
  double median, p99, p999, max;
};

// Takes its own copy because it sorts. Needs at least one sample: both the index clamp and back()
// rely on a last element.
inline Stats Summarise(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  // Nearest rank, so each figure is a real sample, not an interpolation. With 5000 samples, 0.5
  // gives index 2499 and 0.999 gives index 4994, leaving five samples above it.
  auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(std::ceil(q * us.size())) - 1)]; };
  return {at(0.5), at(0.99), at(0.999), us.back()};
}

// Times `step(i)` kRuns times after a warm-up, in microseconds.
inline Stats Measure(const std::function<void(int)>& step, const std::function<void(int)>& prepare = {}) {
  std::vector<double> us;
  us.reserve(kRuns);
  for (int i = 0; i < kWarmup + kRuns; ++i) {
    // Runs before the clock starts, so its cost stays out of the sample. Both callbacks also see
    // the warm-up rounds: i goes from 0 to 5199.
    if (prepare) prepare(i);
    auto start = std::chrono::steady_clock::now();
    step(i);
    auto end = std::chrono::steady_clock::now();
    if (i >= kWarmup) us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return Summarise(std::move(us));
}

[[noreturn]] inline void Fail(const std::string& what) {
  fmt::print(stderr, "prefs_bench: {}\n", what);
  std::exit(1);
}

inline std::string List(int i) {
  // The three varying numbers stay in 1-4, 5-10 and 11-19, so the list is ascending without
  // repeats: 7 gives "0,4,6,18". Neighbouring i always give different text; the pattern repeats
  // after 36.
  return fmt::format("0,{},{},{}", i % 4 + 1, i % 6 + 5, i % 9 + 11);
}

// A garage's worth of keys, so each save lands in a table of realistic size.
inline void Fill(SqlitePrefStore& store) {
  for (int k = 0; k < kKeys; ++k) store.SetString(fmt::format("pref.{}", k), List(k));
  // Saved here so that the first measured round does not carry these 40 keys as well.
  if (!store.Save()) Fail("initial save");
}

inline std::unique_ptr<SqlitePrefStore> OpenStore(const fs::path& dir, SqlitePrefOptions options = {}) {
  auto store = SqlitePrefStore::Open(dir, options);
  if (!store->connected()) Fail("cannot open " + dir.string());
  Fill(*store);
  return store;
}

inline Stats GarageSave(const fs::path& dir) {
  auto store = OpenStore(dir);
  return Measure(
      [&](int) {
        if (!store->Save()) Fail("save");
      },
      [&](int i) {
        // Each of the six values differs from the round before, so every timed save has six real
        // changes to store.
        store->SetInt("garage.selectedCar", i % 12);
        store->SetInt("garage.wheels", i % 7);
        store->SetInt("coins", 1000 + i);
        store->SetFloat("garage.suspension", 0.05f * float(i % 20));
        store->SetString("garage.ownedCars", List(i));
        store->SetString("garage.ownedWheels", List(i + 1));
      });
}

inline Stats OneKeySave(const fs::path& dir, SqlitePrefOptions options) {
  auto store = OpenStore(dir, options);
  return Measure(
      [&](int) {
        if (!store->Save()) Fail("save");
      },
      [&](int i) { store->SetInt("coins", i); });
}

inline Stats RawDurableWrite(const fs::path& dir) {
  fs::path path = dir / "raw.bin";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open raw.bin");
  std::string block(4096, 'r');
  // Gives the file its full length and syncs it before timing, so the measured writes overwrite
  // existing data instead of growing the file.
  if (::pwrite(fd, block.data(), block.size(), 0) != ssize_t(block.size()) || ::fsync(fd) != 0) Fail("raw");
  Stats s = Measure([&](int i) {
    block[0] = char(i);
    if (::pwrite(fd, block.data(), block.size(), 0) != ssize_t(block.size()) || ::fdatasync(fd) != 0) {
      Fail("raw write");
    }
  });
  ::close(fd);
  return s;
}

// The store a first version of a game writes: all keys as text, a temp file, fsync, rename.
inline Stats NaiveRewrite(const fs::path& dir) {
  fs::path target = dir / "prefs.txt";
  fs::path temp = dir / "prefs.txt.tmp";
  return Measure([&](int i) {
    std::string text;
    for (int k = 0; k < kKeys; ++k) text += fmt::format("pref.{}={}\n", k, k == 0 ? List(i) : List(k));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: the data is synced before the rename puts it under the target name, and
    // the chain stops at the first failure.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      Fail("naive write");
    }
  });
}

inline bool OnTmpfs(const fs::path& dir) {
  // A path that cannot be queried counts as not tmpfs. On tmpfs a sync reaches no disk, so
  // durable-write figures mean little there.
  struct statfs fsInfo {};
  return ::statfs(dir.c_str(), &fsInfo) == 0 && fsInfo.f_type == TMPFS_MAGIC;
}

struct Row {
  const char* name;
  Stats stats;
};

struct Goal {
  std::string what;
  bool met;
};

struct Table {
  fs::path dir;
  // Run reads these rows back by index, so the order is part of the contract.
  std::vector<Row> rows;  // garage, 1 key, full durability, raw, naive
  struct Ratio {
    const char* name;
    double value;
    const char* format;  // "{:.1f}x" or "{:.2f}x"
  };
  std::vector<Ratio> ratios;
  std::vector<Goal> goals;
  bool ok() const {
    return std::all_of(goals.begin(), goals.end(), [](const Goal& g) { return g.met; });
  }
};

// Runs every row in subdirectories of `root`, which must exist.
inline Table Run(const fs::path& root) {
  for (const char* sub : {"garage", "one", "full", "raw", "naive"}) fs::create_directories(root / sub);
  Table t;
  t.dir = root;
  t.rows.push_back({"sqlite save, 6 keys (garage)", GarageSave(root / "garage")});
  t.rows.push_back({"sqlite save, 1 key", OneKeySave(root / "one", {})});
  t.rows.push_back(
      {"sqlite full-durability save, 1 key", OneKeySave(root / "full", {.fullDurability = true})});
  t.rows.push_back({"raw 4 KiB pwrite + fdatasync", RawDurableWrite(root / "raw")});
  t.rows.push_back({"naive 40-key rewrite + fsync + rename", NaiveRewrite(root / "naive")});

  // These references point into the vector; adding a row after this would leave them dangling.
  const Stats& garage = t.rows[0].stats;
  const Stats& one = t.rows[1].stats;
  const Stats& full = t.rows[2].stats;
  const Stats& raw = t.rows[3].stats;
  const Stats& naive = t.rows[4].stats;
  t.ratios = {{"naive / sqlite 1 key (median)", naive.median / one.median, "{:.1f}x"},
              {"naive / sqlite garage (median)", naive.median / garage.median, "{:.1f}x"},
              {"full durability / raw (median)", full.median / raw.median, "{:.2f}x"},
              {"full durability / raw (p99)", full.p99 / raw.p99, "{:.2f}x"}};
  // Goals use the unrounded figures, not the printed ratios: 150.4 us against a raw 100 us prints
  // as 1.50x yet misses the 1.5x goal.
  t.goals = {{"default save median <= 40 us (1 key and garage)", one.median <= 40 && garage.median <= 40},
             {"default save p99.9 <= 1 ms (1 key and garage)", one.p999 <= 1000 && garage.p999 <= 1000},
             {"default save >= 10x faster than the naive store", naive.median >= 10 * garage.median},
             {"full durability median <= 1.5x the raw durable write", full.median <= 1.5 * raw.median}};
  return t;
}

}  // namespace freeride::prefs_bench
