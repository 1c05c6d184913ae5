// Ad-network policy checks of `freeride simulate`: what the networks' published rules forbid or warn
// against, counted from a session's own events (the player's actions, the ads shown and closed, the car).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace freeride {

enum class PolicyLevel { Warn, Fail };

struct PolicyCheckInfo {
  const char* key;
  const char* label;
};

// "warn" or "fail", as options files and reports name them.
const char* PolicyLevelName(PolicyLevel level);

// Every check, in report order.
const std::vector<PolicyCheckInfo>& PolicyChecks();

// What an options file (`--policy FILE`) chooses: warn or fail per check, and the shortest time between
// two full-screen ads. Checks it does not name warn.
struct PolicyOptions {
  double minSecondsBetweenAds = 60;
  std::map<std::string, PolicyLevel> levels;  // by check key

  PolicyLevel Level(const std::string& check) const;
  nlohmann::json ToJson() const;
  // Alike when they choose the same: a check not named is one named "warn".
  bool operator==(const PolicyOptions& other) const;
};

// Refuses unknown keys, unknown checks and levels other than "warn" and "fail", naming the key.
std::optional<PolicyOptions> ParsePolicyOptions(const nlohmann::json& j, std::string* error);

// A session's breaches of one check: how many, and the play time (s) of the first.
struct PolicyHit {
  int count = 0;
  double firstSeconds = 0;
  bool operator==(const PolicyHit&) const = default;
};

// Counts one session's breaches. Times are seconds of play since the session began.
class PolicyTally {
 public:
  enum class Action {
    Tap,           // any control the player presses or any drive started
    AskForReward,  // a tap on a control that offers a rewarded video
    Leave,         // the player leaves the app (home button, exit)
  };

  explicit PolicyTally(double minSecondsBetweenAds) : minGap_(minSecondsBetweenAds) {}

  // The app is launched, or comes back to the foreground: nothing has been done in it yet.
  void Launch();
  void PlayerAction(Action action);
  // An ad was shown (format as in the trail); whether the car was moving and whether the player held a
  // control just then. Banners and medium rectangles share the screen with the game and are no concern.
  void AdShown(double t, std::string_view format, bool carMoving, bool controlHeld);
  // The full-screen ad on screen was closed.
  void Closed(double t);
  // The player spent `seconds` away from the app (not play time): they count towards the spacing of ads,
  // which the networks measure on the clock.
  void Away(double seconds) { away_ += seconds; }

  const std::map<std::string, PolicyHit>& hits() const { return hits_; }

 private:
  void Hit(const char* check, double t);

  double minGap_;
  std::map<std::string, PolicyHit> hits_;
  std::optional<double> lastClosed_;  // when the latest full-screen ad closed, away time included
  double away_ = 0;
  bool lastWasAppOpen_ = false;
  bool actedSinceAd_ = true;  // a player action since the latest full-screen ad closed
  bool actedSinceLaunch_ = false;
  bool leaving_ = false;  // the latest action was leaving the app
  int actionsSinceInterstitial_ = 0;
  bool interstitialSeen_ = false;
  int rewardAsks_ = 0;  // taps on a rewarded offer not yet answered by a rewarded video
};

}  // namespace freeride
