// One simulated session of `freeride simulate`: a model player drives the real game through the host's
// Session on the virtual clock, and a tally reads what happened from the trail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ad_policy.h"
#include "app/player_model.h"

namespace freeride {

// What a batch of sessions shares. Results depend only on these and the session's index, never on which
// process runs the session or what it ran before.
struct SimJob {
  nlohmann::json config = nlohmann::json::object();  // the remote configuration the service publishes
  PlayerModel model;
  double minutes = 10;  // a session's length is capped here
  uint64_t seed = 1;
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  // When set, each session's trail is written to TRAILS/LABEL-INDEX.trail (a returning player's earlier
  // visit first, up to the second "scene Splash").
  std::filesystem::path trails;
  std::string label = "A";
  double minSecondsBetweenAds = 60;  // of the policy checks
  bool timeline = false;             // also note when each figure grew (SessionResult::timeline)
};

// A step of one figure at a time of play (seconds since the counted session began): the HTML report's
// timeline of a session.
struct TimedFigure {
  double seconds = 0;
  std::string key;  // a metric key (simulate_report.h)
  double value = 0;
};

struct SessionResult {
  int index = 0;
  double playSeconds = 0;
  bool returning = false, offlineAtLaunch = false, lowMemory = false;
  std::map<std::string, double> values;     // by metric key (simulate_report.h)
  std::map<std::string, int> notOffered;    // controls the player reached for that the screen did not have
  std::map<std::string, int> problems;      // the game failing in a way that makes the session not real play
  std::vector<TimedFigure> timeline;        // only when the job asked for it; not part of the JSON
  std::map<std::string, PolicyHit> policy;  // the ad-policy checks it breached, by check key

  nlohmann::json ToJson() const;
  static std::optional<SessionResult> FromJson(const nlohmann::json& j, std::string* error);
};

// Counts a session's ads, prompts, reviews and revenue from its trail lines, in order.
class SessionTally {
 public:
  // `onLoad` hears every ad load request ("ad NETWORK FORMAT load"), so fill can be drawn per load.
  explicit SessionTally(std::function<void(const std::string&, const std::string&)> onLoad = {});

  void Line(std::string_view line);
  // The end of one call into the game: an interstitial shown without its placement event is "other".
  void EndOfCall();
  // A frame of `dt` seconds: banner and medium-rectangle time while the game is on screen.
  void Frame(double dt, bool onScreen);
  void AddFullScreenSeconds(double s) { Add("fullscreen_seconds", s); }
  void CountRateUsPrompt() { Add("rate_us.prompts", 1); }
  int scenesLoaded() const { return scenes_; }
  // From now on every count is also noted with the time last set by SetClock.
  void RecordTimeline() { recording_ = true; }
  void SetClock(double seconds) { clock_ = seconds; }
  const std::vector<TimedFigure>& timeline() const { return timeline_; }

  std::map<std::string, double> values() const;
  const std::map<std::string, int>& problems() const { return problems_; }

 private:
  void Add(const std::string& key, double v) {
    values_[key] += v;
    if (recording_) timeline_.push_back({clock_, key, v});
  }
  std::function<void(const std::string&, const std::string&)> onLoad_;
  std::map<std::string, double> values_;
  std::map<std::string, int> problems_;
  std::map<std::string, std::string> lastPaid_;    // network → format of its latest paid impression
  std::map<std::string, bool> bannerUp_, mrecUp_;  // by network
  int pendingInterstitials_ = 0;
  int scenes_ = 0;
  // Summed apart, frame by frame, and added to the values at the end.
  double bannerSeconds_ = 0, mrecSeconds_ = 0;
  bool recording_ = false;
  double clock_ = 0;
  std::vector<TimedFigure> timeline_;
};

// Plays session `index` of `job` in this process, in a fresh data directory under `tempRoot`.
SessionResult SimulateSession(const SimJob& job, int index, const std::filesystem::path& tempRoot);

}  // namespace freeride
