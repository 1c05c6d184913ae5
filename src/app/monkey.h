// `freeride monkey`: the whole game on the virtual clock with a random but valid player, checking the
// game's invariants after every frame and every restart.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/pref_store.h"

namespace freeride {

class Session;

struct MonkeyOptions {
  double minutes = 20;  // simulated minutes
  unsigned long long seed = 1;
  std::filesystem::path dataDir;  // empty: a fresh temporary directory
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  bool terminal = false;          // progress as one updating line instead of a line per simulated minute
  std::ostream* trail = nullptr;  // the session's trail, for looking into a breach afterwards
  // Runs after each action, before that action's checks; tests plant faults with it.
  std::function<void(Session&, long long step)> afterAction;
};

// 0 when every invariant held; 1 on the first breach (the message names the seed and the step); 2 when
// the monkey could not start (bad options, no data directory) or could not write its trail; 128 + N when
// signal N stopped it (once Interrupt::Catch was called).
int RunMonkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err);

// ---- The invariants, each on its own so it can be fed directly. Each returns the breach, or nothing.
namespace monkey {

// Time only stops for the pause panel and the rate-us panel.
std::optional<std::string> CheckTimeScale(float timeScale, bool pausePanelOpen, bool rateUsPanelOpen);

// What the store says is unlocked: the garage lists ("UnlockedCars" …) as their indices, each
// "Unlocked_<ClothingType>" as {1} when set. Missing keys are empty.
using UnlockState = std::map<std::string, std::set<int>>;
extern const std::vector<std::string> kUnlockListKeys;
extern const std::vector<std::string> kUnlockFlagKeys;
UnlockState ReadUnlocks(const PrefStore& prefs);

// Everything ever seen unlocked must stay unlocked, for the whole run and across restarts.
class UnlockLedger {
 public:
  std::optional<std::string> Observe(const UnlockState& now);
  const UnlockState& seen() const { return seen_; }

 private:
  UnlockState seen_;
};

// The player's stored choices (garage, outfit, sound), as text; a missing key is nullopt. These are the
// keys the game flushes as soon as they change, so a restart must bring each one back unchanged.
using PrefSnapshot = std::map<std::string, std::optional<std::string>>;
extern const std::vector<std::string> kChoiceKeys;
PrefSnapshot SnapshotChoices(const PrefStore& prefs);
std::optional<std::string> CompareChoices(const PrefSnapshot& before, const PrefSnapshot& after);

// A figure sampled once a simulated minute after a warm-up (memory in use, resident set, threads).
// It "keeps growing" when, over the last `window` samples (at least `minSamples`), both hold:
//  - the least-squares slope is above `minSlope` per simulated minute, and
//  - the floor (lowest sample) of each third of the window is above the floor of the third before it
//    by `minStep`.
// A leak raises the floor; a cache filled once, a scene built for the first time or a buffer emptied
// now and then raises the peaks or makes one step, which the slope alone would flag. Floors ignore
// peaks and a single step leaves two neighbouring thirds on one floor; the slope keeps slow noise out.
class GrowthDetector {
 public:
  GrowthDetector(std::string what, std::string unit, double minSlope, double minStep, size_t window = 60,
                 size_t minSamples = 12);
  void Add(double minute, double value);
  std::optional<std::string> Check() const;
  size_t samples() const { return samples_.size(); }

 private:
  std::string what_, unit_;
  double minSlope_, minStep_;
  size_t window_, minSamples_;
  std::deque<std::pair<double, double>> samples_;  // (minute, value), the last `window_`
};

}  // namespace monkey
}  // namespace freeride
