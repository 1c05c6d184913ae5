// What parsing a long list of small objects costs: the configuration payload and scene-file parser against
// the library's filtering parser that both used before (which scans each parent again whenever a child
// ends). Time per object should stay flat as the list grows.
//
//   json_parse_bench
#include <fmt/format.h>

#include <chrono>
#include <string>

#include "platform/engine/json_parse.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ListOfEmptyObjects(int n) {
  std::string text = "{\"objects\": [";
  for (int i = 0; i < n; ++i) text += i ? ",{}" : "{}";
  return text + "]}";
}

template <class F>
double Seconds(F&& parse) {
  auto start = Clock::now();
  parse();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  fmt::print("{:>10} {:>10} {:>16} {:>16} {:>20}\n", "objects", "bytes", "linear (ms)", "ns per object",
             "filtering (ms)");
  for (int n : {10000, 40000, 100000, 340000}) {
    const std::string text = ListOfEmptyObjects(n);
    bool ok = true;
    double linear = Seconds([&] { ok = freeride::ParseJsonLimited(text, 128).has_value(); });
    if (!ok) return 1;
    std::string filtering = "(not run)";
    if (n <= 40000) {  // beyond, minutes
      double t = Seconds([&] {
        int deep = 0;
        ok = !nlohmann::json::parse(
                  text,
                  [&deep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    return depth <= 128 || ++deep < 0;
                  },
                  false)
                  .is_discarded();
      });
      if (!ok) return 1;
      filtering = fmt::format("{:.1f}", t * 1e3);
    }
    fmt::print("{:>10} {:>10} {:>16.1f} {:>16.0f} {:>20}\n", n, text.size(), linear * 1e3, linear * 1e9 / n,
               filtering);
  }
  return 0;
}
