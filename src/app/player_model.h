// The player model of `freeride simulate`: who plays (session length, new or returning, device, network)
// and what they do (screens they open, items they tap, how they treat ads and the rate-us prompt), read
// from a JSON file (assets/players.json holds the defaults; docs/simulate.md describes every key).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace freeride {

// A deterministic random stream: the same seed gives the same draws on every machine and in every process,
// which the simulator's "same seed, same report" promise rests on (std:: distributions do not promise it).
class SimRng {
 public:
  explicit SimRng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  double Uniform();  // [0, 1)
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  bool Chance(double p) { return p >= 1 || (p > 0 && Uniform() < p); }
  double Exponential(double rate);  // mean 1 / rate; infinite for a rate of zero
  double Normal();

  // Seeds of independent streams, from the run's seed, the session's index and the stream's purpose.
  static uint64_t Mix(uint64_t x);
  static uint64_t Derive(uint64_t seed, uint64_t a, uint64_t b = 0);

 private:
  uint64_t state_;
};

// A number drawn per use: fixed (a plain number), uniform ({"min", "max"}) or log-normal ({"median",
// "sigma"}), never negative.
struct SimDistribution {
  enum class Kind { Fixed, Uniform, LogNormal };
  Kind kind = Kind::Fixed;
  double a = 0;  // fixed value, min, or median
  double b = 0;  // max, or sigma

  static SimDistribution Fixed(double v) { return {Kind::Fixed, v, v}; }
  double Draw(SimRng& rng) const;
  double Mean() const;
};

struct SimDevice {
  int memoryMB = 6144;
  SimDistribution availableMB = SimDistribution::Fixed(3000);
  int heapUsedMB = 150;
  int heapMaxMB = 512;
};

// One ad network's behaviour as the model overrides it; anything unset keeps the simulator's own value.
struct SimNetworkModel {
  std::map<std::string, double> fill;  // chance that a load fills, by format; 1 when not given
  std::optional<double> initLatency, loadLatency;
  std::map<std::string, double> revenue;  // USD per impression, by format
};

struct PlayerModel {
  SimDistribution sessionMinutes = SimDistribution::Fixed(5);
  double returningShare = 0;
  SimDistribution previousVisitMinutes = SimDistribution::Fixed(2);
  double offlineAtLaunch = 0;
  SimDistribution secondsOfflineAtLaunch = SimDistribution::Fixed(30);
  double networkLossesPerHour = 0;
  SimDistribution secondsOfNetworkLoss = SimDistribution::Fixed(20);
  double lowMemoryShare = 0;
  SimDevice device;
  SimDevice lowMemoryDevice{2048, SimDistribution::Fixed(300), 180, 256};

  struct Menu {
    SimDistribution secondsBeforePlay = SimDistribution::Fixed(3);
    double openSettings = 0;
    SimDistribution secondsInSettings = SimDistribution::Fixed(5);
  } menu;
  struct PerMinute {  // rates per minute of free play in the gameplay scene
    double openGarage = 0, openOutfit = 0, pause = 0, leaveApp = 0, drive = 0;
  } perMinuteOfPlay;
  struct Drive {  // a spell at the wheel: in, round with the pedal and the wheel held, out
    SimDistribution seconds = SimDistribution::Fixed(20);
    SimDistribution throttle = SimDistribution::Fixed(0.7);  // 0..1
    SimDistribution steer = SimDistribution::Fixed(0.3);     // 0..1, either way
  } drive;
  struct Garage {
    SimDistribution secondsPerLook = SimDistribution::Fixed(3);
    double tapLockedItem = 0, changeCar = 0, openModes = 0, tapLockedMode = 0;
  } garage;
  struct Outfit {
    SimDistribution secondsPerLook = SimDistribution::Fixed(3);
    double tapLockedItem = 0;
  } outfit;
  struct Pause {
    SimDistribution seconds = SimDistribution::Fixed(5);
    double resume = 1, restart = 0, menu = 0;  // weights
  } pause;
  SimDistribution secondsAway = SimDistribution::Fixed(60);
  struct Interstitial {
    double closeAtFirstChance = 1;
    SimDistribution secondsToClose = SimDistribution::Fixed(5);
    SimDistribution secondsToEnd = SimDistribution::Fixed(30);
  } interstitial;
  struct Rewarded {
    double watchToEnd = 1;
    SimDistribution secondsToEnd = SimDistribution::Fixed(30);
    SimDistribution secondsToClose = SimDistribution::Fixed(5);
  } rewarded;
  SimDistribution appOpenSecondsToClose = SimDistribution::Fixed(5);
  SimDistribution noInternetSecondsToClose = SimDistribution::Fixed(3);
  struct RateUs {
    SimDistribution secondsToAnswer = SimDistribution::Fixed(3);
    std::array<double, 6> answers{1, 0, 0, 0, 0, 0};  // weights: [0] no thanks, [1..5] stars
  } rateUs;
  std::map<std::string, SimNetworkModel> networks;  // "mediation", "admob"
};

// Reads a model: `patch` (a user's file, may be empty) laid over `defaults` (assets/players.json), key by
// key; a distribution or a table of weights is replaced whole. Nothing on failure, with the path of the
// offending key in `error`.
std::optional<PlayerModel> ParsePlayerModel(const nlohmann::json& defaults, const nlohmann::json& patch,
                                            std::string* error);
// The merged JSON that ParsePlayerModel reads (workers get this text, so they need no files).
nlohmann::json MergePlayerModel(const nlohmann::json& defaults, const nlohmann::json& patch);
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string* error,
                                           size_t maxBytes = 4 * 1024 * 1024);

}  // namespace freeride
