// What a preference save costs on the frame: the SQLite store's saves against a raw durable write and the
// naive rewrite-the-whole-file store, with percentiles, since one slow save in a thousand drops a frame.
//
//   prefs_bench [dir]   (default: a fresh directory under /var/tmp; use a real disk, not tmpfs)
#include "prefs_save_table.h"

namespace fs = std::filesystem;
namespace pb = freeride::prefs_bench;

int main(int argc, char** argv) {
  fs::path root;
  if (argc > 1) {
    root = argv[1];
    fs::create_directories(root);
  } else {
    std::string pattern = "/var/tmp/freeride-prefs-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) pb::Fail("mkdtemp");
    root = pattern;
  }
  if (pb::OnTmpfs(root)) {
    fmt::print(stderr, "warning: {} is on tmpfs; durable writes cost nothing there\n", root.string());
  }
  pb::Table t = pb::Run(root);

  fmt::print("{} saves each, in {}\n\n", pb::kRuns, root.string());
  fmt::print("{:<40} {:>10} {:>10} {:>10} {:>10}\n", "microseconds", "median", "p99", "p99.9", "max");
  for (const pb::Row& r : t.rows) {
    fmt::print("{:<40} {:>10.1f} {:>10.1f} {:>10.1f} {:>10.1f}\n", r.name, r.stats.median, r.stats.p99,
               r.stats.p999, r.stats.max);
  }
  fmt::print("\n");
  for (const auto& r : t.ratios) {
    fmt::print("{:<34} {:>8}\n", r.name, fmt::format(fmt::runtime(r.format), r.value));
  }
  fmt::print("\n");
  for (const pb::Goal& g : t.goals) fmt::print("{} {}\n", g.met ? "met   " : "MISSED", g.what);

  if (argc <= 1) fs::remove_all(root);
  return t.ok() ? 0 : 2;
}
