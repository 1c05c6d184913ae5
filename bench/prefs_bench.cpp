// What a preference save costs on the frame: the SQLite store's saves against a raw durable write and the
// naive rewrite-the-whole-file store, with percentiles, since one slow save in a thousand drops a frame.
//
//   prefs_bench [dir]   (default: a fresh directory under /var/tmp; use a real disk, not tmpfs)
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
#include <string>
#include <vector>

#include "platform/prefs/sqlite_pref_store.h"

namespace {

namespace fs = std::filesystem;
using freeride::SqlitePrefOptions;
using freeride::SqlitePrefStore;

constexpr int kWarmup = 200;
constexpr int kRuns = 5000;
constexpr int kKeys = 40;

struct Stats {
  double median, p99, p999, max;
};

Stats Summarise(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(std::ceil(q * us.size())) - 1)]; };
  return {at(0.5), at(0.99), at(0.999), us.back()};
}

// Times `step(i)` kRuns times after a warm-up, in microseconds.
Stats Measure(const std::function<void(int)>& step, const std::function<void(int)>& prepare = {}) {
  std::vector<double> us;
  us.reserve(kRuns);
  for (int i = 0; i < kWarmup + kRuns; ++i) {
    if (prepare) prepare(i);
    auto start = std::chrono::steady_clock::now();
    step(i);
    auto end = std::chrono::steady_clock::now();
    if (i >= kWarmup) us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return Summarise(std::move(us));
}

[[noreturn]] void Fail(const std::string& what) {
  fmt::print(stderr, "prefs_bench: {}\n", what);
  std::exit(1);
}

std::string List(int i) {
  return fmt::format("0,{},{},{}", i % 4 + 1, i % 6 + 5, i % 9 + 11);
}

// A garage's worth of keys, so each save lands in a table of realistic size.
void Fill(SqlitePrefStore& store) {
  for (int k = 0; k < kKeys; ++k) store.SetString(fmt::format("pref.{}", k), List(k));
  if (!store.Save()) Fail("initial save");
}

std::unique_ptr<SqlitePrefStore> OpenStore(const fs::path& dir, SqlitePrefOptions options = {}) {
  auto store = SqlitePrefStore::Open(dir, options);
  if (!store) Fail("cannot open " + dir.string());
  Fill(*store);
  return store;
}

Stats GarageSave(const fs::path& dir) {
  auto store = OpenStore(dir);
  return Measure(
      [&](int) {
        if (!store->Save()) Fail("save");
      },
      [&](int i) {
        store->SetInt("garage.selectedCar", i % 12);
        store->SetInt("garage.wheels", i % 7);
        store->SetInt("coins", 1000 + i);
        store->SetFloat("garage.suspension", 0.05f * float(i % 20));
        store->SetString("garage.ownedCars", List(i));
        store->SetString("garage.ownedWheels", List(i + 1));
      });
}

Stats OneKeySave(const fs::path& dir, SqlitePrefOptions options) {
  auto store = OpenStore(dir, options);
  return Measure(
      [&](int) {
        if (!store->Save()) Fail("save");
      },
      [&](int i) { store->SetInt("coins", i); });
}

Stats RawDurableWrite(const fs::path& dir) {
  fs::path path = dir / "raw.bin";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open raw.bin");
  std::string block(4096, 'r');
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
Stats NaiveRewrite(const fs::path& dir) {
  fs::path target = dir / "prefs.txt";
  fs::path temp = dir / "prefs.txt.tmp";
  return Measure([&](int i) {
    std::string text;
    for (int k = 0; k < kKeys; ++k) text += fmt::format("pref.{}={}\n", k, k == 0 ? List(i) : List(k));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      Fail("naive write");
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root;
  if (argc > 1) {
    root = argv[1];
    fs::create_directories(root);
  } else {
    std::string pattern = "/var/tmp/freeride-prefs-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("mkdtemp");
    root = pattern;
  }
  struct statfs fsInfo {};
  if (::statfs(root.c_str(), &fsInfo) == 0 && fsInfo.f_type == TMPFS_MAGIC) {
    fmt::print(stderr, "warning: {} is on tmpfs; durable writes cost nothing there\n", root.string());
  }
  for (const char* sub : {"garage", "one", "full", "raw", "naive"}) fs::create_directories(root / sub);

  struct Row {
    const char* name;
    Stats stats;
  };
  std::vector<Row> rows;
  rows.push_back({"sqlite save, 6 keys (garage)", GarageSave(root / "garage")});
  rows.push_back({"sqlite save, 1 key", OneKeySave(root / "one", {})});
  rows.push_back({"sqlite full-durability save, 1 key", OneKeySave(root / "full", {.fullDurability = true})});
  rows.push_back({"raw 4 KiB pwrite + fdatasync", RawDurableWrite(root / "raw")});
  rows.push_back({"naive 40-key rewrite + fsync + rename", NaiveRewrite(root / "naive")});

  fmt::print("{} saves each, in {}\n\n", kRuns, root.string());
  fmt::print("{:<40} {:>10} {:>10} {:>10} {:>10}\n", "microseconds", "median", "p99", "p99.9", "max");
  for (const Row& r : rows) {
    fmt::print("{:<40} {:>10.1f} {:>10.1f} {:>10.1f} {:>10.1f}\n", r.name, r.stats.median, r.stats.p99,
               r.stats.p999, r.stats.max);
  }
  const Stats& garage = rows[0].stats;
  const Stats& one = rows[1].stats;
  const Stats& full = rows[2].stats;
  const Stats& raw = rows[3].stats;
  const Stats& naive = rows[4].stats;

  fmt::print("\nnaive / sqlite 1 key (median)      {:>8.1f}x\n", naive.median / one.median);
  fmt::print("naive / sqlite garage (median)     {:>8.1f}x\n", naive.median / garage.median);
  fmt::print("full durability / raw (median)     {:>8.2f}x\n", full.median / raw.median);
  fmt::print("full durability / raw (p99)        {:>8.2f}x\n\n", full.p99 / raw.p99);

  bool ok = true;
  auto goal = [&](const char* what, bool met) {
    fmt::print("{} {}\n", met ? "met   " : "MISSED", what);
    ok &= met;
  };
  goal("default save median <= 40 us (1 key and garage)", one.median <= 40 && garage.median <= 40);
  goal("default save p99.9 <= 1 ms (1 key and garage)", one.p999 <= 1000 && garage.p999 <= 1000);
  goal("default save >= 10x faster than the naive store", naive.median >= 10 * garage.median);
  goal("full durability median <= 1.5x the raw durable write", full.median <= 1.5 * raw.median);

  if (argc <= 1) fs::remove_all(root);
  return ok ? 0 : 2;
}
