// `freeride monkey`: the whole game on the virtual clock with a random but valid player, checking the
// game's invariants after every frame and every restart.
#pragma once

#include <filesystem>
#include <ostream>

namespace freeride {

struct MonkeyOptions {
  double minutes = 20;             // simulated minutes
  unsigned long long seed = 1;
  std::filesystem::path dataDir;   // empty: a fresh temporary directory
};

// 0 when every invariant held; 1 on the first breach (the message names the seed and the step).
int RunMonkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace freeride
