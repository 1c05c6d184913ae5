/*
 * Turns JSON into a checked PlayerModel and makes the repeatable random draws that such a model
 * calls for. ParsePlayerModel lays the patch over the defaults, then Read walks the merged JSON
 * with a Reader per object, writing into structs that already hold built-in values, so an absent
 * key leaves its value alone. The first problem found is thrown as BadModel, and ParsePlayerModel
 * turns it into an error text. SimRng has one running state that each draw moves on, so the number
 * and order of draws are part of what a seed reproduces.
 */
#include "app/player_model.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <set>

#include "platform/sdk/remoteconfig/file_config_source.h"

namespace freeride {

using nlohmann::json;

// ---- random numbers (splitmix64: tiny, fast and the same everywhere)

uint64_t SimRng::Mix(uint64_t x) {
  // One splitmix64 step on a value instead of a stream: Mix(x) equals the first Next() of a SimRng
  // seeded with x.
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The seed is mixed before a is folded in, so neighbouring seeds and indices do not simply cancel
// in the XOR. The multiplier of b is odd, so for one seed and one a, different values of b give
// different results; b = 0 adds nothing.
uint64_t SimRng::Derive(uint64_t seed, uint64_t a, uint64_t b) {
  return Mix(Mix(Mix(seed) ^ a) ^ (b * 0x2545f4914f6cdd1dULL));
}

// The state only steps by a constant; the scrambling happens on a copy, so the output never feeds
// back into the state.
uint64_t SimRng::Next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The largest
// result is 1 - 2^-53, so 1 is never returned, and the logarithms below rely on that.
double SimRng::Uniform() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

// Inverts the exponential distribution: a uniform draw of 0.5 at rate 2 gives 0.693 / 2, about
// 0.35. A rate of zero or below returns before drawing, so it leaves the stream where it was.
double SimRng::Exponential(double rate) {
  if (rate <= 0) return INFINITY;
  return -std::log1p(-Uniform()) / rate;
}

// Box-Muller, keeping just the cosine value. It takes two uniform draws per call and stores no
// spare, so the stream's state stays a single integer.
double SimRng::Normal() {
  double u1 = Uniform(), u2 = Uniform();
  return std::sqrt(-2 * std::log1p(-u1)) * std::cos(2 * std::numbers::pi * u2);
}

// Uses no draw for Fixed, one for Uniform and two for LogNormal, so changing a distribution's kind
// shifts whatever is drawn later from the same stream.
double SimDistribution::Draw(SimRng& rng) const {
  switch (kind) {
    case Kind::Fixed:
      return a;
    case Kind::Uniform:
      return rng.Uniform(a, b);
    case Kind::LogNormal:
      return a * std::exp(b * rng.Normal());
  }
  return a;
}

// The mean of a log-normal lies above its median: median 10 with sigma 1 gives 10 * exp(0.5),
// about 16.5.
double SimDistribution::Mean() const {
  switch (kind) {
    case Kind::Fixed:
      return a;
    case Kind::Uniform:
      return (a + b) / 2;
    case Kind::LogNormal:
      return a * std::exp(b * b / 2);
  }
  return a;
}

// ---- reading

namespace {

// One of the four keys is enough, so an incomplete distribution is still treated as one and is
// later refused by ReadDistribution instead of being completed from the defaults.
bool IsDistributionObject(const json& v) {
  return v.is_object() &&
         (v.contains("min") || v.contains("max") || v.contains("median") || v.contains("sigma"));
}

// The keys whose objects are replaced whole rather than merged key by key.
bool ReplacedWhole(const std::string& key, const json& v) {
  return key == "answers" || IsDistributionObject(v);
}

json Merge(const json& base, const json& patch) {
  // A value that is not an object replaces the base outright. That includes null: it does not
  // delete a key but is stored, and the typed readers then refuse it.
  if (!base.is_object() || !patch.is_object()) return patch;
  json out = base;
  for (auto& [k, v] : patch.items()) {
    // Both sides are tested, because either may be the distribution. Merging {"min", "max"} into a
    // default {"median", "sigma"} would leave four keys, which ReadDistribution rejects.
    if (out.contains(k) && out[k].is_object() && v.is_object() && !ReplacedWhole(k, v) &&
        !ReplacedWhole(k, out[k]))
      out[k] = Merge(out[k], v);
    else
      out[k] = v;
  }
  return out;
}

// Carries the message, with the path of the offending key, from any depth of reading up to
// ParsePlayerModel.
struct BadModel : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads one object of the model; every key it has must be one that the reader asks for.
class Reader {
 public:
  // Keeps a reference to the JSON, which must outlive the reader. The path is empty for the root
  // and is used only in messages.
  Reader(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw BadModel(Where() + "expected an object");
  }
  // The unknown-key check runs when the reader goes out of scope, so keys must be asked for before
  // then. Destructors are noexcept by default, hence noexcept(false); and while another exception
  // is unwinding, a second throw would end the program, so the check is skipped and the first
  // error is the one reported.
  ~Reader() noexcept(false) {
    if (std::uncaught_exceptions()) return;
    for (auto& [k, v] : j_.items())
      if (!seen_.count(k)) throw BadModel(fmt::format("{}{}: unknown key", Prefix(), k));
  }

  void Ignore(const std::string& key) { seen_.insert(key); }
  // Marks the key as known even when it is absent. The result points into the JSON, or is null for
  // a missing key.
  const json* Get(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  std::string Path(const std::string& key) const { return Prefix() + key; }

  void Number(const std::string& key, double& out, double lo, double hi) {
    const json* v = Get(key);
    if (!v) return;
    if (!v->is_number()) throw BadModel(Path(key) + ": expected a number");
    double d = v->get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      throw BadModel(fmt::format("{}: must be from {} to {}", Path(key), lo, hi));
    out = d;
  }
  void Chance(const std::string& key, double& out) { Number(key, out, 0, 1); }
  void Rate(const std::string& key, double& out) { Number(key, out, 0, 1e6); }
  // Starts from the current value, so a missing key passes through unchanged. 2.0 is accepted and
  // 2.5 is refused.
  void Int(const std::string& key, int& out, int lo, int hi) {
    double d = out;
    Number(key, d, lo, hi);
    if (d != std::floor(d)) throw BadModel(Path(key) + ": expected a whole number");
    out = static_cast<int>(d);
  }
  void Dist(const std::string& key, SimDistribution& out, double hi) {
    const json* v = Get(key);
    if (!v) return;
    out = ReadDistribution(*v, Path(key), hi);
  }

  // A plain number becomes Fixed; an object must hold exactly one of the two pairs. The limit hi
  // applies to the written parameters.
  static SimDistribution ReadDistribution(const json& v, const std::string& path, double hi) {
    auto check = [&](double d, const char* what) {
      if (!std::isfinite(d) || d < 0 || d > hi)
        throw BadModel(fmt::format("{}{}: must be from 0 to {}", path, what, hi));
      return d;
    };
    if (v.is_number()) return SimDistribution::Fixed(check(v.get<double>(), ""));
    if (!v.is_object())
      throw BadModel(path + ": expected a number, {\"min\", \"max\"} or {\"median\", \"sigma\"}");
    Reader r(v, path);
    auto number = [&](const char* key) -> std::optional<double> {
      const json* x = r.Get(key);
      if (!x) return std::nullopt;
      if (!x->is_number()) throw BadModel(r.Path(key) + ": expected a number");
      return check(x->get<double>(), (std::string(".") + key).c_str());
    };
    // All four are read before the choice, so each counts as known and a wrong mix gets the
    // message about pairs rather than one about an unknown key.
    auto min = number("min"), max = number("max"), median = number("median"), sigma = number("sigma");
    if (min && max && !median && !sigma) {
      if (*min > *max) throw BadModel(path + ": min is above max");
      return {SimDistribution::Kind::Uniform, *min, *max};
    }
    if (median && sigma && !min && !max) {
      if (*median <= 0) throw BadModel(path + ".median: must be above 0");
      if (*sigma > 5) throw BadModel(path + ".sigma: must be from 0 to 5");
      return {SimDistribution::Kind::LogNormal, *median, *sigma};
    }
    throw BadModel(path + ": give either min and max, or median and sigma");
  }

 private:
  std::string Where() const { return path_.empty() ? "" : path_ + ": "; }
  std::string Prefix() const { return path_.empty() ? "" : path_ + "."; }
  const json& j_;
  std::string path_;
  std::set<std::string> seen_;
};

// One day, in seconds and in minutes.
constexpr double kMaxSeconds = 24 * 3600;
constexpr double kMaxMinutes = 24 * 60;

void ReadDevice(Reader& parent, const std::string& key, SimDevice& d) {
  const json* v = parent.Get(key);
  if (!v) return;
  Reader r(*v, parent.Path(key));
  r.Int("memoryMB", d.memoryMB, 256, 1 << 20);
  r.Dist("availableMB", d.availableMB, 1 << 20);
  r.Int("heapUsedMB", d.heapUsedMB, 0, 1 << 20);
  r.Int("heapMaxMB", d.heapMaxMB, 1, 1 << 20);
  // Compared after both are read, since a model may give one of them and leave the other at its
  // built-in value: 600 used against an unset maximum of 512 is refused.
  if (d.heapUsedMB > d.heapMaxMB) throw BadModel(parent.Path(key) + ": heapUsedMB is above heapMaxMB");
}

const std::set<std::string>& KnownFormats() {
  static const std::set<std::string> f{"interstitial", "rewarded", "rewarded-interstitial",
                                       "app-open",     "banner",   "mrec"};
  return f;
}

void ReadNetwork(const json& v, const std::string& path, SimNetworkModel& n) {
  Reader r(v, path);
  // Fills a per-format table. Formats are checked by hand to give a message that lists the valid
  // ones; formats left out get no entry.
  auto table = [&](const char* key, std::map<std::string, double>& out, double hi) {
    const json* t = r.Get(key);
    if (!t) return;
    Reader tr(*t, r.Path(key));
    for (auto& [format, value] : t->items()) {
      if (!KnownFormats().count(format))
        throw BadModel(
            fmt::format("{}.{}: unknown ad format (interstitial, rewarded, rewarded-interstitial, "
                        "app-open, banner, mrec)",
                        r.Path(key), format));
      double d = 0;
      tr.Number(format, d, 0, hi);
      out[format] = d;
    }
  };
  table("fill", n.fill, 1);
  table("revenue", n.revenue, 1000);
  double latency = 0;
  // The field is optional, so it is set only when the key is present; otherwise it stays unset,
  // which differs from a latency of 0.
  if (r.Get("initLatency")) {
    r.Number("initLatency", latency, 0, 3600);
    n.initLatency = latency;
  }
  if (r.Get("loadLatency")) {
    r.Number("loadLatency", latency, 0, 3600);
    n.loadLatency = latency;
  }
}

PlayerModel Read(const json& j) {
  PlayerModel m;
  // Each section below opens its own reader in its own block, so a misspelt key is reported when
  // that block ends; this one checks the top-level keys on return.
  Reader r(j, "");
  r.Ignore("description");
  r.Dist("sessionMinutes", m.sessionMinutes, kMaxMinutes);
  r.Chance("returningShare", m.returningShare);
  r.Dist("previousVisitMinutes", m.previousVisitMinutes, kMaxMinutes);
  r.Chance("offlineAtLaunch", m.offlineAtLaunch);
  r.Dist("secondsOfflineAtLaunch", m.secondsOfflineAtLaunch, kMaxSeconds);
  r.Rate("networkLossesPerHour", m.networkLossesPerHour);
  r.Dist("secondsOfNetworkLoss", m.secondsOfNetworkLoss, kMaxSeconds);
  r.Chance("lowMemoryShare", m.lowMemoryShare);
  ReadDevice(r, "device", m.device);
  ReadDevice(r, "lowMemoryDevice", m.lowMemoryDevice);

  if (const json* v = r.Get("menu")) {
    Reader s(*v, "menu");
    s.Dist("secondsBeforePlay", m.menu.secondsBeforePlay, kMaxSeconds);
    s.Chance("openSettings", m.menu.openSettings);
    s.Dist("secondsInSettings", m.menu.secondsInSettings, kMaxSeconds);
  }
  if (const json* v = r.Get("perMinuteOfPlay")) {
    Reader s(*v, "perMinuteOfPlay");
    s.Rate("openGarage", m.perMinuteOfPlay.openGarage);
    s.Rate("openOutfit", m.perMinuteOfPlay.openOutfit);
    s.Rate("pause", m.perMinuteOfPlay.pause);
    s.Rate("leaveApp", m.perMinuteOfPlay.leaveApp);
    s.Rate("drive", m.perMinuteOfPlay.drive);
  }
  if (const json* v = r.Get("drive")) {
    Reader s(*v, "drive");
    s.Dist("seconds", m.drive.seconds, kMaxSeconds);
    s.Dist("throttle", m.drive.throttle, 1);
    s.Dist("steer", m.drive.steer, 1);
  }
  if (const json* v = r.Get("garage")) {
    Reader s(*v, "garage");
    s.Dist("secondsPerLook", m.garage.secondsPerLook, kMaxSeconds);
    s.Chance("tapLockedItem", m.garage.tapLockedItem);
    s.Chance("changeCar", m.garage.changeCar);
    s.Chance("openModes", m.garage.openModes);
    s.Chance("tapLockedMode", m.garage.tapLockedMode);
  }
  if (const json* v = r.Get("outfit")) {
    Reader s(*v, "outfit");
    s.Dist("secondsPerLook", m.outfit.secondsPerLook, kMaxSeconds);
    s.Chance("tapLockedItem", m.outfit.tapLockedItem);
  }
  if (const json* v = r.Get("pause")) {
    Reader s(*v, "pause");
    s.Dist("seconds", m.pause.seconds, kMaxSeconds);
    s.Number("resume", m.pause.resume, 0, 1e6);
    s.Number("restart", m.pause.restart, 0, 1e6);
    s.Number("menu", m.pause.menu, 0, 1e6);
    // These weights merge key by key, so {"resume": 0} is valid only if restart or menu is above 0
    // in the merged model or the built-in values.
    if (m.pause.resume + m.pause.restart + m.pause.menu <= 0)
      throw BadModel("pause: resume, restart and menu are weights and cannot all be 0");
  }
  if (const json* v = r.Get("leaveApp")) {
    Reader s(*v, "leaveApp");
    s.Dist("secondsAway", m.secondsAway, kMaxSeconds);
  }
  if (const json* v = r.Get("interstitial")) {
    Reader s(*v, "interstitial");
    s.Chance("closeAtFirstChance", m.interstitial.closeAtFirstChance);
    s.Dist("secondsToClose", m.interstitial.secondsToClose, kMaxSeconds);
    s.Dist("secondsToEnd", m.interstitial.secondsToEnd, kMaxSeconds);
  }
  if (const json* v = r.Get("rewarded")) {
    Reader s(*v, "rewarded");
    s.Chance("watchToEnd", m.rewarded.watchToEnd);
    s.Dist("secondsToEnd", m.rewarded.secondsToEnd, kMaxSeconds);
    s.Dist("secondsToClose", m.rewarded.secondsToClose, kMaxSeconds);
  }
  if (const json* v = r.Get("appOpen")) {
    Reader s(*v, "appOpen");
    s.Dist("secondsToClose", m.appOpenSecondsToClose, kMaxSeconds);
  }
  if (const json* v = r.Get("noInternetPanel")) {
    Reader s(*v, "noInternetPanel");
    s.Dist("secondsToClose", m.noInternetSecondsToClose, kMaxSeconds);
  }
  if (const json* v = r.Get("rateUs")) {
    Reader s(*v, "rateUs");
    s.Dist("secondsToAnswer", m.rateUs.secondsToAnswer, kMaxSeconds);
    if (const json* a = s.Get("answers")) {
      Reader ar(*a, "rateUs.answers");
      // Clears the built-in weights first, so {"5": 2} means five stars alone, with no share left
      // for "no thanks".
      m.rateUs.answers.fill(0);
      ar.Number("noThanks", m.rateUs.answers[0], 0, 1e6);
      for (int i = 1; i <= 5; ++i) ar.Number(std::to_string(i), m.rateUs.answers[i], 0, 1e6);
      double sum = 0;
      for (double w : m.rateUs.answers) sum += w;
      if (sum <= 0) throw BadModel("rateUs.answers: the weights cannot all be 0");
    }
  }
  if (const json* v = r.Get("networks")) {
    Reader s(*v, "networks");
    // The map entry is created only for a network the model names.
    for (const char* name : {"mediation", "admob"})
      if (const json* n = s.Get(name)) ReadNetwork(*n, std::string("networks.") + name, m.networks[name]);
  }
  return m;
}

}  // namespace

json MergePlayerModel(const json& defaults, const json& patch) {
  // Null means no patch. Merge would take it as a replacement and lose the defaults.
  if (patch.is_null()) return defaults;
  return Merge(defaults, patch);
}

std::optional<PlayerModel> ParsePlayerModel(const json& defaults, const json& patch, std::string* error) {
  try {
    // Merge would let an array or a number replace the defaults, so the patch's type is checked
    // before merging.
    if (!patch.is_null() && !patch.is_object()) throw BadModel("the model must be a JSON object");
    return Read(MergePlayerModel(defaults, patch));
  } catch (const BadModel& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<json> ReadJsonFile(const std::filesystem::path& file, std::string* error, size_t maxBytes) {
  std::string body, why;
  if (!ReadFileLimited(file, maxBytes, &body, &why)) {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  }
  // Parsing with exceptions off marks bad input as discarded, so the failure comes back through
  // error like a failed read.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = file.string() + ": not valid JSON";
    return std::nullopt;
  }
  return j;
}

}  // namespace freeride
