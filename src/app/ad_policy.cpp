/*
 * Holds the policy checks, their warn or fail options, and the tally that applies them to one
 * session. PolicyChecks is the single list that parsing, comparing and writing options go by. The
 * tally is fed events in the order they happen: launches, player actions, ads shown and ads closed
 * each update a few flags and counters, and AdShown judges a new ad against them before
 * overwriting them for the next one. The levels play no part in counting; they only say how a
 * breach is rated.
 */
#include "app/ad_policy.h"

#include <fmt/format.h>

#include <cmath>

namespace freeride {

using nlohmann::json;

namespace {

constexpr const char* kMoving = "moving_or_holding";
constexpr const char* kTooSoon = "too_soon";
constexpr const char* kAfterAppOpen = "after_app_open";
constexpr const char* kAtLaunch = "interstitial_at_launch";
constexpr const char* kAtExit = "interstitial_at_exit";
constexpr const char* kPerActions = "interstitials_per_actions";
constexpr const char* kUnasked = "unrequested_rewarded";

// A rewarded interstitial comes unasked, like an interstitial, so the interstitial rules hold for it.
bool IsInterstitial(std::string_view format) {
  return format == "interstitial" || format == "rewarded-interstitial";
}

// A linear search of the same table the reports use, so a check added there is accepted in options
// files too.
bool KnownCheck(const std::string& key) {
  for (auto& c : PolicyChecks())
    if (key == c.key) return true;
  return false;
}

}  // namespace

const char* PolicyLevelName(PolicyLevel level) {
  return level == PolicyLevel::Fail ? "fail" : "warn";
}

const std::vector<PolicyCheckInfo>& PolicyChecks() {
  static const std::vector<PolicyCheckInfo> checks{
      {kMoving, "Full-screen ad while the car moves or a control is held"},
      {kTooSoon, "Full-screen ad too soon after another"},
      {kAfterAppOpen, "Full-screen ad right after an app-open ad"},
      {kAtLaunch, "Interstitial at launch or on return to the app"},
      {kAtExit, "Interstitial as the player leaves the app"},
      {kPerActions, "More than one interstitial per two actions"},
      {kUnasked, "Rewarded video the player did not ask for"},
  };
  return checks;
}

PolicyLevel PolicyOptions::Level(const std::string& check) const {
  auto it = levels.find(check);
  return it == levels.end() ? PolicyLevel::Warn : it->second;
}

// Compares the effective levels rather than the maps, so an empty map equals one that names
// too_soon as "warn".
bool PolicyOptions::operator==(const PolicyOptions& other) const {
  if (minSecondsBetweenAds != other.minSecondsBetweenAds) return false;
  for (auto& c : PolicyChecks())
    if (Level(c.key) != other.Level(c.key)) return false;
  return true;
}

json PolicyOptions::ToJson() const {
  json checks = json::object();
  // Writes out unnamed checks as "warn" too, so the result shows every choice and parses back to
  // equal options.
  for (auto& c : PolicyChecks()) checks[c.key] = PolicyLevelName(Level(c.key));
  return {{"minSecondsBetweenAds", minSecondsBetweenAds}, {"checks", checks}};
}

std::optional<PolicyOptions> ParsePolicyOptions(const json& j, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<PolicyOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_object()) return fail("the policy options must be a JSON object");
  PolicyOptions o;
  for (auto& [key, value] : j.items()) {
    if (key == "description") continue;
    if (key == "minSecondsBetweenAds") {
      // The type test must come first: get<double>() throws on a value that is not a number.
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        return fail("minSecondsBetweenAds: must be a number of seconds, 0 or more");
      o.minSecondsBetweenAds = value.get<double>();
    } else if (key == "checks") {
      if (!value.is_object())
        return fail("checks: must be an object of check names and \"warn\" or \"fail\"");
      for (auto& [check, level] : value.items()) {
        if (!KnownCheck(check)) return fail(fmt::format("checks.{}: unknown check", check));
        // A level that is not a string equals neither word and ends in the error below.
        if (level == "fail") {
          o.levels[check] = PolicyLevel::Fail;
        } else if (level == "warn") {
          o.levels[check] = PolicyLevel::Warn;
        } else {
          return fail(fmt::format("checks.{}: must be \"warn\" or \"fail\"", check));
        }
      }
    } else {
      return fail(fmt::format("{}: unknown key", key));
    }
  }
  return o;
}

// ---- the tally

void PolicyTally::Hit(const char* check, double t) {
  // The lookup creates a zeroed entry on the first breach, so hits_ holds only checks that were
  // breached.
  PolicyHit& h = hits_[check];
  if (h.count == 0) h.firstSeconds = t;
  ++h.count;
}

// Leaves the last closing time and the interstitial count alone: spacing and the per-action limit
// carry on across a return to the app.
void PolicyTally::Launch() {
  actedSinceLaunch_ = false;
  leaving_ = false;
  rewardAsks_ = 0;
}

void PolicyTally::PlayerAction(Action action) {
  actedSinceAd_ = true;
  actedSinceLaunch_ = true;
  leaving_ = action == Action::Leave;
  // Every action counts here, leaving the app included.
  ++actionsSinceInterstitial_;
  if (action == Action::AskForReward) ++rewardAsks_;
  if (action == Action::Leave) rewardAsks_ = 0;
}

void PolicyTally::AdShown(double t, std::string_view format, bool carMoving, bool controlHeld) {
  // Other formats return before touching any state, so a banner neither uses up an action nor
  // resets the spacing.
  if (!IsInterstitial(format) && format != "rewarded" && format != "app-open") return;
  // Each ask pays for one rewarded video: after two taps two videos pass as asked for, and a third
  // is a breach. A rewarded interstitial never uses up an ask.
  bool asked = format == "rewarded" && rewardAsks_ > 0;
  if (asked) --rewardAsks_;
  if (carMoving || controlHeld) Hit(kMoving, t);
  // A video the player chose is no interruption; everything else needs its distance from the last ad.
  if (!asked) {
    // Both ends include time away. With a gap of 60, an ad closed at 100 and 30 s spent away, one
    // shown at 135 is 135 + 30 - 100 = 65 s later and passes; by play time alone it would be 35.
    if (lastClosed_ && t + away_ - *lastClosed_ < minGap_) Hit(kTooSoon, t);
    if (lastWasAppOpen_ && !actedSinceAd_) Hit(kAfterAppOpen, t);
  }
  if (format == "rewarded" && !asked) Hit(kUnasked, t);
  if (IsInterstitial(format)) {
    if (!actedSinceLaunch_) Hit(kAtLaunch, t);
    if (leaving_) Hit(kAtExit, t);
    // The session's first interstitial is exempt. After that, one action in between is a breach
    // and two are enough; the count restarts with each interstitial, breach or not.
    if (interstitialSeen_ && actionsSinceInterstitial_ < 2) Hit(kPerActions, t);
    interstitialSeen_ = true;
    actionsSinceInterstitial_ = 0;
  }
  lastWasAppOpen_ = format == "app-open";
  actedSinceAd_ = false;
}

void PolicyTally::Closed(double t) {
  // Stored on the same clock AdShown compares with, away time added, or later absences would be
  // measured wrongly.
  lastClosed_ = t + away_;
}

}  // namespace freeride
