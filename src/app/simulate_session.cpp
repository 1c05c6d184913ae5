/*
 * Plays one simulated session of the game and turns it into a SessionResult. SimulateSession draws
 * who plays, builds a Session, sets its network, configuration and device, and hands it to a
 * Player, which looks at the screen, taps buttons by object name and steps the world frame by
 * frame. The game reports back through the session's trail of text lines: Player::Consume passes
 * new lines to a SessionTally, which turns them into metrics, and shown ads to a PolicyTally. The
 * order matters: the Session first, then the settings it would otherwise reset, then the Player,
 * then Boot, then Play. Random draws come from separate streams derived from the job's seed and
 * the session's index.
 */
#include "app/simulate_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>

#include "app/session.h"
#include "platform/device/device.h"
#include "platform/engine/object.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/ad_sdk_support.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"
#include "platform/ui/button.h"

namespace freeride {

using nlohmann::json;

// ---- results

json SessionResult::ToJson() const {
  // Keyed by the policy check. The timeline is not written here or read by FromJson, so a result
  // that passes through JSON comes back without it.
  json breaches = json::object();
  for (auto& [check, hit] : policy)
    breaches[check] = {{"count", hit.count}, {"firstSeconds", hit.firstSeconds}};
  // FromJson requires each of these keys, so a field added or renamed here must change there too.
  return {{"index", index},           {"playSeconds", playSeconds},
          {"returning", returning},   {"offlineAtLaunch", offlineAtLaunch},
          {"lowMemory", lowMemory},   {"values", values},
          {"notOffered", notOffered}, {"problems", problems},
          {"policy", breaches}};
}

// Reads what ToJson wrote. On failure it returns nothing and sets `error`, which may be null;
// unknown keys are ignored.
std::optional<SessionResult> SessionResult::FromJson(const json& j, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<SessionResult> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!j.is_object()) return fail("a session result is not an object");
  SessionResult r;
  // at() throws for a missing key and get() for a wrong type; both exceptions derive from
  // json::exception, so one handler turns either into a plain failure and no half-filled result
  // gets out.
  try {
    r.index = j.at("index").get<int>();
    r.playSeconds = j.at("playSeconds").get<double>();
    r.returning = j.at("returning").get<bool>();
    r.offlineAtLaunch = j.at("offlineAtLaunch").get<bool>();
    r.lowMemory = j.at("lowMemory").get<bool>();
    r.values = j.at("values").get<std::map<std::string, double>>();
    r.notOffered = j.at("notOffered").get<std::map<std::string, int>>();
    r.problems = j.at("problems").get<std::map<std::string, int>>();
    for (auto& [check, hit] : j.at("policy").items())
      r.policy[check] = {hit.at("count").get<int>(), hit.at("firstSeconds").get<double>()};
  } catch (const json::exception&) {
    return fail("a session result lacks a field or has one of the wrong type");
  }
  return r;
}

// ---- the tally

namespace {

// Which of the report's placements an interstitial's event name belongs to.
const char* Placement(std::string_view eventName) {
  // The name comes without its prefix: `interstitial_shown_on_pause_btn` arrives as `pause_btn`
  // and counts under `interstitials.pause`. A name not listed falls through to in_game.
  if (eventName == "menu_play_btn" || eventName == "setting_save_btn") return "interstitials.menu";
  if (eventName == "pause_btn") return "interstitials.pause";
  if (eventName == "time_base_ad") return "interstitials.ad_break";
  return "interstitials.in_game";  // change_car, character_select and the garage's select statuses
}

// Needs both a known start and `_unlock_` further on: `vehicle_3_unlock_1` counts, `vehicle_3`
// alone does not.
bool IsUnlockEvent(std::string_view id) {
  // vehicle_{0}_unlock_{1}, tyre_{0}_unlock_{1}, mode_{0}_unlock_{1}, unlock_btn_{0}_rewarded
  if (id.starts_with("unlock_btn_") && id.ends_with("_rewarded")) return true;
  return (id.starts_with("vehicle_") || id.starts_with("tyre_") || id.starts_with("mode_")) &&
         id.find("_unlock_") != std::string_view::npos;
}

// "ad NETWORK FORMAT EVENT"
struct AdLine {
  // Views into the parsed line, valid only as long as that line is.
  std::string_view network, format, event;
};
// Splits at the first two blanks after `ad `: `ad admob rewarded show` gives admob, rewarded and
// show. The event takes the whole rest of the line, so one with extra words after it would not
// equal `show`.
std::optional<AdLine> ParseAdLine(std::string_view line) {
  if (!line.starts_with("ad ")) return std::nullopt;
  std::string_view rest = line.substr(3);
  size_t a = rest.find(' ');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = rest.find(' ', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  return AdLine{rest.substr(0, a), rest.substr(a + 1, b - a - 1), rest.substr(b + 1)};
}

// The value of `key=` among the blank-separated fields of a trail line.
std::string_view Field(std::string_view line, std::string_view key) {
  // Returns an empty view when no field has the key. A value ends at the next blank.
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view token = line.substr(pos, end - pos);
    // The length test comes first so that indexing at key.size() stays inside the token; the `=`
    // test keeps `network` from matching a longer key that merely starts with it.
    if (token.size() > key.size() && token.starts_with(key) && token[key.size()] == '=')
      return token.substr(key.size() + 1);
    pos = end + 1;
  }
  return {};
}

}  // namespace

SessionTally::SessionTally(std::function<void(const std::string&, const std::string&)> onLoad)
    : onLoad_(std::move(onLoad)) {}

// Lines must come in trail order, because some only make sense after others: a placement event
// claims an interstitial shown before it, and a revenue line takes its format from the `paid` line
// before it.
void SessionTally::Line(std::string_view line) {
  if (line.starts_with("log ")) {
    // Most lines; only a scene that cannot be built matters here: the rest of the session is no real play.
    constexpr std::string_view kScene = "log error Scene '";
    if (line.starts_with(kScene)) {
      size_t end = line.find("' could not be loaded", kScene.size());
      if (end != std::string_view::npos)
        ++problems_[fmt::format("the {} scene could not be loaded",
                                line.substr(kScene.size(), end - kScene.size()))];
    }
    return;
  }
  if (line.starts_with("ad ")) {
    auto ad = ParseAdLine(line);
    if (!ad) return;
    std::string network(ad->network), format(ad->format);
    std::string_view event = ad->event;
    if (event == "load") {
      if (onLoad_) onLoad_(network, format);
    } else if (event == "paid") {
      // The revenue line is credited by network and amount, without a format, so the format is
      // kept here until that line arrives. A second `paid` on the same network replaces the first.
      lastPaid_[network] = format;
    } else if (event == "show") {
      if (format == "interstitial") {
        Add("interstitials", 1);
        // Shown, but not yet credited to a placement. A design event takes it, or else EndOfCall
        // does, so the placements add up to `interstitials`.
        ++pendingInterstitials_;
      } else if (format == "rewarded") {
        Add("rewarded.shown", 1);
      } else if (format == "rewarded-interstitial") {
        Add("rewarded_interstitials", 1);
      } else if (format == "app-open") {
        Add("app_open", 1);
      } else if (format == "banner") {
        // Banners and mrecs are measured by time on screen, not by shows: these flags only tell
        // Frame when to add seconds.
        bannerUp_[network] = true;
      } else if (format == "mrec") {
        mrecUp_[network] = true;
      }
    } else if (event == "hide") {
      if (format == "banner") bannerUp_[network] = false;
      if (format == "mrec") mrecUp_[network] = false;
    } else if (event == "reward") {
      if (format == "rewarded") Add("rewarded.watched", 1);
    }
    return;
  }
  if (line.starts_with("design ")) {
    std::string_view id = line.substr(7);
    constexpr std::string_view kShown = "interstitial_shown_on_";
    if (id.starts_with(kShown)) {
      // The gate sends the placement's event right after handing the ad over; it is sent for requests
      // that found no ad too, so only an interstitial that showed takes it.
      if (pendingInterstitials_ > 0) {
        --pendingInterstitials_;
        Add(Placement(id.substr(kShown.size())), 1);
      }
    } else if (IsUnlockEvent(id)) {
      Add("items_unlocked", 1);
    }
    return;
  }
  if (line.starts_with("attribution af_ad_revenue ")) {
    std::string_view networkName = Field(line, "network"), revenueText = Field(line, "revenue");
    double revenue = 0;
    // Missing or unreadable text sets `ec`. from_chars also accepts `inf` and `nan`, which would
    // spoil every later sum, hence the isfinite test.
    auto [end, ec] = std::from_chars(revenueText.data(), revenueText.data() + revenueText.size(), revenue);
    if (ec != std::errc() || !std::isfinite(revenue)) return;
    // Any network name other than GoogleAdMob counts as mediation.
    std::string network = networkName == "GoogleAdMob" ? "admob" : "mediation";
    std::string format = "unknown";
    if (auto it = lastPaid_.find(network); it != lastPaid_.end()) {
      format = it->second;
      // Used up, so one `paid` line gives its format to one revenue line; a further one without
      // its own counts as `unknown`.
      lastPaid_.erase(it);
    }
    // One payment goes into three metrics: 0.01 from an admob rewarded ad adds 0.01 to `revenue`,
    // `revenue.rewarded` and `revenue.admob`. The format and network figures each split the same
    // total and must not be added together.
    Add("revenue", revenue);
    Add("revenue." + format, revenue);
    Add("revenue." + network, revenue);
    return;
  }
  if (line == "review launch") {
    Add("reviews", 1);
    return;
  }
  if (line.starts_with("scene ")) ++scenes_;
}

// Call it once a batch of new trail lines has been read. Interstitials still waiting then had no
// placement event with them; left pending, they would be claimed by some later, unrelated event.
void SessionTally::EndOfCall() {
  if (pendingInterstitials_ > 0) Add("interstitials.other", pendingInterstitials_);
  pendingInterstitials_ = 0;
}

// Adds one frame's time to the banner and mrec clocks. Banners up on both networks at once count
// dt once, not twice, and time in the background counts for neither.
void SessionTally::Frame(double dt, bool onScreen) {
  if (!onScreen) return;
  auto anyUp = [](const std::map<std::string, bool>& up) {
    return std::any_of(up.begin(), up.end(), [](auto& entry) { return entry.second; });
  };
  if (anyUp(bannerUp_)) bannerSeconds_ += dt;
  if (anyUp(mrecUp_)) mrecSeconds_ += dt;
}

// The seconds are added to a copy, so this can be called at any time and more than once. A session
// without banners has no `banner_seconds` entry rather than a zero.
std::map<std::string, double> SessionTally::values() const {
  std::map<std::string, double> all = values_;
  if (bannerSeconds_ > 0) all["banner_seconds"] += bannerSeconds_;
  if (mrecSeconds_ > 0) all["mrec_seconds"] += mrecSeconds_;
  return all;
}

// ---- the player

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kLookEvery = 0.25;  // how often the player looks at the screen, seconds
// Slack for comparing times: sums of 1/60 s frames can fall just short of the exact value, which
// would cost an extra frame.
constexpr double kEps = 1e-9;

// What Look can tell the player is in front of them; Plan chooses what to do for each.
enum class Screen {
  Splash,
  Menu,
  MenuSettings,
  MenuExit,
  Loading,
  Play,
  Pause,
  Garage,
  Modes,
  Outfit,
  RateUs,
  AdBreak,
  NoInternet,
  Other
};

// Object names TapLocked picks from. Locked also builds child names from them, such as
// CarButton2Lock.
const std::vector<std::string> kCarAndTyreButtons{"CarButton0",  "CarButton1",  "CarButton2",
                                                  "CarButton3",  "CarButton4",  "TyreButton0",
                                                  "TyreButton1", "TyreButton2", "TyreButton3"};
const std::vector<std::string> kModeButtons{"ModeButton0", "ModeButton1", "ModeButton2"};
const std::vector<std::string> kClothingButtons{"BtnFullShirt", "BtnHalfShirt", "BtnJeanz",
                                                "BtnShorts",    "BtnHair",      "BtnCap"};

// One visit by a simulated player. It keeps references to the session, the model and the tally, so
// all three must outlive it.
class Player {
 public:
  // secondsOffline is the play time at which the network first comes back; it is used only when
  // `offline` is set.
  struct Launch {
    bool offline = false;
    double secondsOffline = 0;
  };

  // Starts reading at the trail's present end, so lines from an earlier visit are not counted
  // again, while those Boot writes after construction are. `notOffered` and `policy` may be null.
  // Behaviour, ads and network each draw from their own stream, so an extra draw in one does not
  // shift the others.
  Player(Session& session, const PlayerModel& model, uint64_t seed, SessionTally& tally,
         std::map<std::string, int>* notOffered, PolicyTally* policy, Launch launch)
      : session_(session),
        m_(model),
        behave_(SimRng::Derive(seed, 1)),
        ads_(SimRng::Derive(seed, 2)),
        net_(SimRng::Derive(seed, 3)),
        tally_(tally),
        notOffered_(notOffered),
        policy_(policy),
        consumed_(session.trail().size()),
        online_(!launch.offline) {
    nextNetChange_ = launch.offline ? launch.secondsOffline : NextLoss(0);
  }

  // Plays until `length` seconds of play (time in the app, ads included) have passed; returns them.
  double Play(double length) {
    World& w = world();
    r0_ = w.time().realtime;
    if (policy_) policy_->Launch();
    // Reads what Boot wrote, which thus counts at play time 0.
    Consume();
    while (true) {
      double played = PlayTime();
      // A quit ends the visit early, so the time returned can be shorter than `length`.
      if (played + kEps >= length || world().quitRequested()) break;
      // An open ad is answered before anything else: while it covers the game, the player neither
      // looks nor acts and the network does not change.
      if (AdDisplay* ad = OpenAd()) {
        HandleAd(*ad, length - played);
        continue;
      }
      NetworkTick(played);
      double now = world().time().realtime;
      // A planned act may fall due between two looks; it is then done on its own frame instead of
      // waiting for the next look.
      if (now + kEps >= nextLook_ || (!plan_.empty() && now + kEps >= nextAct_)) {
        nextLook_ = now + kLookEvery;
        Decide(now);
        // The act may have opened an ad; answer it before stepping another frame.
        if (OpenAd()) continue;
      }
      World& cur = world();
      bool onScreen = !cur.background();
      cur.Step(kFrame);
      tally_.Frame(kFrame, onScreen);
      Consume();
    }
    return PlayTime();
  }

 private:
  // The delay runs from the moment the step comes to the front of the plan. A null act is just a
  // wait.
  struct Step {
    double delay;
    std::function<void()> act;
  };
  struct Cached {
    int generation = -1;
    Ref<GameObject> object;
    bool found = false;
  };

  World& world() { return session_.world(); }
  // Seconds since Play began, less the time Leave spent away from the app.
  double PlayTime() { return world().time().realtime - r0_ - away_; }

  void Consume() {
    const auto& trail = session_.trail();
    // Set before the lines are read, so that the batch goes with the present play time.
    tally_.SetClock(PlayTime());
    for (size_t n = trail.size(); consumed_ < n; ++consumed_) {
      tally_.Line(trail[consumed_]);
      if (!policy_) continue;
      if (auto ad = ParseAdLine(trail[consumed_]); ad && ad->event == "show")
        policy_->AdShown(PlayTime(), ad->format, CarMoving(), driving_);
    }
    tally_.EndOfCall();
  }
  void Acted(PolicyTally::Action action) {
    if (policy_) policy_->PlayerAction(action);
  }
  // Goes by speed in either direction, so a car still rolling counts as moving even with nobody on
  // the pedal; driving_ tells that apart.
  bool CarMoving() {
    constexpr float kStill = 0.5f;  // m/s: a car rolling slower than a walk is not driving
    Vehicle* car = PlayerCharacter::isInVehicle() ? Car() : nullptr;
    return car && std::abs(car->speed()) > kStill;
  }

  AdDisplay* OpenAd() {
    World& w = world();
    if (!w.background()) return nullptr;
    auto* ad = w.FindSystem<AdDisplay>();
    return ad && ad->IsOpen() ? ad : nullptr;
  }

  // The player's answer to a full-screen ad; a session that ends first ends with the ad on screen.
  void HandleAd(AdDisplay& ad, double remaining) {
    const std::string format = ad.format();
    // For a format with no case below: closed after 5 seconds.
    double seconds = 5;
    AdOutcome outcome = AdOutcome::Closed;
    if (format == "interstitial") {
      if (ads_.Chance(m_.interstitial.closeAtFirstChance)) {
        seconds = m_.interstitial.secondsToClose.Draw(ads_);
      } else {
        seconds = m_.interstitial.secondsToEnd.Draw(ads_);
        outcome = AdOutcome::Watched;
      }
    } else if (format == "rewarded" || format == "rewarded-interstitial") {
      if (ads_.Chance(m_.rewarded.watchToEnd)) {
        seconds = m_.rewarded.secondsToEnd.Draw(ads_);
        outcome = AdOutcome::Watched;
      } else {
        seconds = m_.rewarded.secondsToClose.Draw(ads_);
      }
    } else if (format == "app-open") {
      seconds = m_.appOpenSecondsToClose.Draw(ads_);
    }
    // An ad that outlasts the session is cut to what is left and never finished, so it brings no
    // reward: a 30 s video with 12 s to go steps and counts 12 s.
    if (seconds + kEps >= remaining) {
      world().Step(remaining);
      tally_.AddFullScreenSeconds(remaining);
      return;
    }
    world().Step(seconds);
    tally_.AddFullScreenSeconds(seconds);
    // The time is stepped before the ad finishes, and the policy hears of the close before Consume
    // reads what it set off, such as a reward or another ad.
    ad.Finish(outcome);
    if (policy_) policy_->Closed(PlayTime());
    Consume();
  }

  // Exponential takes a rate per second: 2 losses an hour give 2/3600, a mean gap of 1800 s.
  double NextLoss(double from) { return from + net_.Exponential(m_.networkLossesPerHour / 3600); }

  void NetworkTick(double played) {
    // Times here are in play time, so being away from the app does not bring the next change
    // closer.
    if (played + kEps < nextNetChange_) return;
    online_ = !online_;
    Device::SetReachability(online_ ? NetworkReachability::ReachableViaLocalAreaNetwork
                                    : NetworkReachability::NotReachable);
    nextNetChange_ = online_ ? NextLoss(played) : played + m_.secondsOfNetworkLoss.Draw(net_);
  }

  // ---- looking at the screen

  GameObject* Obj(const std::string& name) {
    // Lookups are kept until the scene count changes. A name not found is remembered as missing
    // until then too, while a found object that has since gone is looked up again.
    Cached& c = cache_[name];
    int gen = tally_.scenesLoaded();
    if (c.generation == gen) {
      if (!c.found) return nullptr;
      if (GameObject* g = c.object.get()) return g;
    }
    GameObject* g = world().Find(name, true);
    c = Cached{gen, Ref<GameObject>(g), g != nullptr};
    return g;
  }
  bool Active(const std::string& name) {
    GameObject* g = Obj(name);
    return g && g->activeInHierarchy();
  }

  // Several panels can be active at once, so the order of the tests decides which one the player
  // answers; the no-internet panel comes before all others.
  Screen Look() {
    const std::string& scene = world().activeSceneName();
    bool rateUs = scene == "GamePlay" && Active("RateUsPanel");
    // Counted when the panel appears, not at every look while it stays up, and before the early
    // return below so that a prompt under the no-internet panel counts too.
    if (rateUs && !rateUsUp_) tally_.CountRateUsPrompt();
    rateUsUp_ = rateUs;
    if (Active("NoInternetPanel")) return Screen::NoInternet;
    if (scene == "Splash") return Screen::Splash;
    if (scene == "Menu") {
      if (Active("LoadingPanel")) return Screen::Loading;
      if (Active("SettingPanel")) return Screen::MenuSettings;
      if (Active("ExitPanel")) return Screen::MenuExit;
      return Screen::Menu;
    }
    if (scene == "GamePlay") {
      if (rateUs) return Screen::RateUs;
      if (Active("AdBreakPanel")) return Screen::AdBreak;
      if (Active("PausePanel")) return Screen::Pause;
      if (Active("CharacterCanvas")) return Screen::Outfit;
      if (Active("ModeCanvas")) return Screen::Modes;
      if (Active("CarCanvas")) return Screen::Garage;
      return Screen::Play;
    }
    return Screen::Other;
  }

  // ---- acting

  Button* ButtonOf(const std::string& name) {
    GameObject* g = Obj(name);
    return g ? g->GetComponent<Button>() : nullptr;
  }
  void NotOffered(const std::string& what) {
    if (notOffered_) ++(*notOffered_)[what];
  }
  // A tap as a player makes it; a control the screen lacks is noted, a disabled one just does nothing.
  void Tap(const std::string& name, PolicyTally::Action action = PolicyTally::Action::Tap) {
    Button* b = ButtonOf(name);
    if (!b) return NotOffered(name);
    // Told before the click, so that an ad the click opens reaches the policy after the action
    // that caused it.
    Acted(action);
    b->Click();
    Consume();
  }
  // An item is locked when its button is active and has an active child named after it plus Icon
  // or Lock.
  bool Locked(const std::string& name) {
    GameObject* g = Obj(name);
    if (!g || !g->activeInHierarchy()) return false;
    for (const char* suffix : {"Icon", "Lock"}) {
      Transform* t = g->transform()->Find(name + suffix);
      if (t && t->gameObject()->activeSelf()) return true;
    }
    return false;
  }
  // Taps one of the locked items, each equally likely: with three locked, a draw of 0.7 gives 2.1
  // and so index 2. `what` is noted as not offered only when none of the buttons exists; the
  // modulo keeps the index in range.
  void TapLocked(const std::vector<std::string>& buttons, const char* what) {
    std::vector<const std::string*> locked;
    bool any = false;
    for (auto& name : buttons) {
      if (ButtonOf(name)) any = true;
      if (Locked(name)) locked.push_back(&name);
    }
    if (!any) return NotOffered(what);
    if (locked.empty()) return;  // everything is unlocked already
    // A locked item's button offers a rewarded video: tapping it is asking for one.
    Tap(*locked[static_cast<size_t>(behave_.Uniform() * static_cast<double>(locked.size())) % locked.size()],
        PolicyTally::Action::AskForReward);
  }
  void Leave() {
    World& w = world();
    if (w.background()) return;
    double away = m_.secondsAway.Draw(behave_);
    Acted(PolicyTally::Action::Leave);
    w.SetBackground(true);
    Consume();
    world().Step(away);
    // Raised before the next Consume, so the time away uses up none of the session and does not
    // show in the play times of what follows.
    away_ += away;
    if (policy_) policy_->Away(away);
    world().SetBackground(false);
    // Coming back counts as a launch for the policy, as the start of Play does.
    if (policy_) policy_->Launch();
    Consume();
  }

  // Into the car nearest the player, pedal and wheel held where the model says; out again.
  Vehicle* Car() { return VehicleSceneManager::Instance()->activePlayerVehicle(); }
  void StartDriving() {
    GameObject* g = Obj("Player");
    auto* player = g ? g->GetComponent<PlayerCharacter>() : nullptr;
    if (!player || !g->activeInHierarchy()) return NotOffered("the player on foot");
    Acted(PolicyTally::Action::Tap);
    player->EnterVehicle();
    Vehicle* car = Car();
    // Entering can fail, for instance with no car to get into; nothing is held then and driving_
    // stays false.
    if (!PlayerCharacter::isInVehicle() || !car) return;
    // Draws above full throttle or full lock are capped at 1; the steering side is then an even
    // chance.
    car->SetThrottle(static_cast<float>(std::min(m_.drive.throttle.Draw(behave_), 1.0)));
    float steer = static_cast<float>(std::min(m_.drive.steer.Draw(behave_), 1.0));
    car->SetSteer(behave_.Chance(0.5) ? steer : -steer);
    driving_ = true;
    Consume();
  }
  void StopDriving() {
    Acted(PolicyTally::Action::Tap);
    driving_ = false;
    // Pedal and wheel are let go before getting out, so the car is not left with them held.
    if (Vehicle* car = Car()) {
      car->SetThrottle(0);
      car->SetSteer(0);
    }
    GameObject* g = Obj("Player");
    if (auto* player = g ? g->GetComponent<PlayerCharacter>() : nullptr) player->ExitVehicle();
    Consume();
  }

  // Called at each look and when an act is due. A new screen throws away the rest of the old plan;
  // making a plan only sets when its first step is due, and a later call carries it out.
  void Decide(double now) {
    Screen s = Look();
    if (plan_.empty() || s != planScreen_) {
      plan_ = Plan(s);
      planScreen_ = s;
      nextAct_ = now + plan_.front().delay;
      return;
    }
    if (now + kEps < nextAct_) return;
    Step step = std::move(plan_.front());
    plan_.pop_front();
    if (step.act) step.act();
    // The clock is read again because an act such as Leave steps the world, which makes `now` out
    // of date.
    if (!plan_.empty()) nextAct_ = world().time().realtime + plan_.front().delay;
    nextLook_ = 0;  // look again at once: the screen may have changed
  }

  // Must return at least one step, as Decide reads the front without checking. Delays are drawn
  // here; some chances are drawn only when their step runs, so a plan broken off early never draws
  // them.
  std::deque<Step> Plan(Screen s) {
    SimRng& r = behave_;
    auto wait = [](double seconds) { return Step{seconds, nullptr}; };
    switch (s) {
      case Screen::Menu: {
        int gen = tally_.scenesLoaded();
        double before = m_.menu.secondsBeforePlay.Draw(r);
        // Settings are considered once per scene load. Without this, closing the panel would bring
        // a new plan and a new chance to open it again.
        if (settingsTried_ != gen) {
          settingsTried_ = gen;
          if (r.Chance(m_.menu.openSettings)) return {{before, [this] { Tap("SettingsButton"); }}};
        }
        return {{before, [this] { Tap("PlayButton"); }}};
      }
      case Screen::MenuSettings:
        return {{m_.menu.secondsInSettings.Draw(r), [this] { Tap("SettingsSaveButton"); }}};
      case Screen::MenuExit:
        return {{1, [this] { Tap("ExitNoButton"); }}};
      case Screen::Play: {
        // Back from a screen that broke off a drive: the player gets out first.
        if (PlayerCharacter::isInVehicle()) return {{0, [this] { StopDriving(); }}};
        auto& pm = m_.perMinuteOfPlay;
        double total = pm.openGarage + pm.openOutfit + pm.pause + pm.leaveApp + pm.drive;
        // Nothing to do at these rates: just let time pass until the screen changes or the session
        // ends.
        if (total <= 0) return {wait(3600)};
        // The rates compete: one wait is drawn from their sum, then the action in proportion to
        // its rate. With garage and pause at 0.5 a minute each and the rest 0, the mean wait is 60
        // s; a pick of 0.7 leaves 0.2 after garage and falls below zero at pause.
        double after = r.Exponential(total / 60);
        double pick = r.Uniform() * total;
        if ((pick -= pm.openGarage) < 0) return {{after, [this] { Tap("GarageButton"); }}};
        if ((pick -= pm.openOutfit) < 0) return {{after, [this] { Tap("OutfitButton"); }}};
        if ((pick -= pm.pause) < 0) return {{after, [this] { Tap("PauseButton"); }}};
        if ((pick -= pm.drive) < 0)
          return {{after, [this] { StartDriving(); }}, {m_.drive.seconds.Draw(r), [this] { StopDriving(); }}};
        // Takes what is left of the pick, its own rate and any rounding, so some action is always
        // chosen.
        return {{after, [this] { Leave(); }}};
      }
      case Screen::Garage: {
        auto& g = m_.garage;
        // Three looks in turn: perhaps a locked item, perhaps another car, then on to the modes or
        // out with the select button. If the screen is still the garage afterwards, a new plan
        // starts over.
        return {
            {g.secondsPerLook.Draw(r),
             [this] {
               if (behave_.Chance(m_.garage.tapLockedItem))
                 TapLocked(kCarAndTyreButtons, "locked car or tyre");
             }},
            {g.secondsPerLook.Draw(r),
             [this] {
               if (behave_.Chance(m_.garage.changeCar)) Tap("ChangeCarButton");
             }},
            {g.secondsPerLook.Draw(r),
             [this] { Tap(behave_.Chance(m_.garage.openModes) ? "ModesButton" : "GarageSelectButton"); }},
        };
      }
      case Screen::Modes:
        return {
            {m_.garage.secondsPerLook.Draw(r),
             [this] {
               if (behave_.Chance(m_.garage.tapLockedMode)) TapLocked(kModeButtons, "locked driving mode");
             }},
            {m_.garage.secondsPerLook.Draw(r), [this] { Tap("ModeSelectButton"); }},
        };
      case Screen::Outfit:
        return {
            {m_.outfit.secondsPerLook.Draw(r),
             [this] {
               if (behave_.Chance(m_.outfit.tapLockedItem)) TapLocked(kClothingButtons, "locked clothing");
             }},
            {m_.outfit.secondsPerLook.Draw(r), [this] { Tap("OutfitSelectButton"); }},
        };
      case Screen::Pause: {
        auto& p = m_.pause;
        double seconds = p.seconds.Draw(r);
        // The weights need not add up to 1: with resume 6, restart 1 and menu 3, a pick of 6.5
        // restarts.
        double pick = r.Uniform() * (p.resume + p.restart + p.menu);
        const char* button = pick < p.resume               ? "ResumeButton"
                             : pick < p.resume + p.restart ? "RestartButton"
                                                           : "MenuButton";
        return {{seconds, [this, button] { Tap(button); }}};
      }
      case Screen::RateUs: {
        Button* star = ButtonOf("Star1");
        if (star && !star->interactable) return {wait(kLookEvery)};  // rated; the panel closes by itself
        double seconds = m_.rateUs.secondsToAnswer.Draw(r);
        double sum = 0;
        for (double w : m_.rateUs.answers) sum += w;
        // Index 0 is a refusal, 1 to 5 the stars. With weights 2, 0, 0, 0, 1, 1 and a pick of 2.4,
        // 0.4 is left after the refusal and the weight of index 4 takes it below zero: Star4. The
        // limit of 5 catches a pick left over by rounding.
        double pick = r.Uniform() * sum;
        int answer = 0;
        while (answer < 5 && (pick -= m_.rateUs.answers[answer]) >= 0) ++answer;
        std::string button = answer == 0 ? "NoThanksButton" : fmt::format("Star{}", answer);
        return {{seconds, [this, button] { Tap(button); }}};
      }
      case Screen::NoInternet:
        if (Active("NoInternetCloseButton"))
          return {{m_.noInternetSecondsToClose.Draw(r), [this] { Tap("NoInternetCloseButton"); }}};
        // No close button to tap yet; look again in half a second.
        return {wait(0.5)};
      case Screen::Splash:
      case Screen::Loading:
      case Screen::AdBreak:
      case Screen::Other:
        break;
    }
    // Screens the player can only wait out.
    return {wait(kLookEvery)};
  }

  Session& session_;
  const PlayerModel& m_;
  SimRng behave_, ads_, net_;
  SessionTally& tally_;
  std::map<std::string, int>* notOffered_;
  PolicyTally* policy_;  // none for the earlier visit, which is not counted
  // Index of the first trail line not yet read.
  size_t consumed_;
  std::map<std::string, Cached> cache_;

  double r0_ = 0, away_ = 0;
  bool online_ = true;
  double nextNetChange_ = INFINITY;
  // On the world's realtime clock, unlike nextNetChange_, which is in play time.
  double nextLook_ = 0, nextAct_ = 0;
  std::deque<Step> plan_;
  Screen planScreen_ = Screen::Other;
  // Scene count at which settings were last considered.
  int settingsTried_ = -1;
  bool rateUsUp_ = false;
  bool driving_ = false;  // pedal and wheel held
};

// SimulateSession draws a first fill for each network and format in this order, so reordering or
// adding entries shifts the later draws of the fill stream.
const char* const kNetworks[] = {"mediation", "admob"};
const char* const kFormats[] = {"interstitial", "rewarded", "rewarded-interstitial",
                                "app-open",     "banner",   "mrec"};

// A network or format the model does not name always fills.
double FillChance(const PlayerModel& m, const std::string& network, const std::string& format) {
  auto n = m.networks.find(network);
  if (n == m.networks.end()) return 1;
  auto f = n->second.fill.find(format);
  return f == n->second.fill.end() ? 1 : f->second;
}

void ApplyNetworkModel(const PlayerModel& m) {
  for (const char* name : kNetworks) {
    AdNetworkSimSettings& s =
        std::string_view(name) == "admob" ? AdNetworkSimSettings::Admob() : AdNetworkSimSettings::Mediation();
    // Back to defaults first, so nothing from an earlier session's model stays where this one sets
    // no value.
    s = AdNetworkSimSettings{};
    // Callbacks on the SDKs' own threads would make the order of events, and so the report, vary.
    s.callbackThread = AdCallbackThread::Main;
    auto it = m.networks.find(name);
    if (it == m.networks.end()) continue;
    if (it->second.initLatency) s.initLatency = *it->second.initLatency;
    if (it->second.loadLatency) s.loadLatency = *it->second.loadLatency;
    for (auto& [format, usd] : it->second.revenue) s.revenue[format] = usd;
  }
}

}  // namespace

// The draws depend on the job and the index alone, not on which sessions ran before. Throws when
// the data directory cannot be prepared or the trail cannot be written.
SessionResult SimulateSession(const SimJob& job, int index, const std::filesystem::path& tempRoot) {
  const PlayerModel& m = job.model;
  uint64_t seed = SimRng::Derive(job.seed, static_cast<uint64_t>(index));

  // Who plays, drawn first and always in the same order, so the same players meet every configuration.
  SimRng traits(SimRng::Derive(seed, 100));
  SessionResult result;
  result.index = index;
  // In seconds; the job's minutes are a ceiling, so a draw of 12 with a limit of 10 plays 600 s.
  double length = std::min(m.sessionMinutes.Draw(traits), job.minutes) * 60;
  result.returning = traits.Chance(m.returningShare);
  // Drawn for new players too, who do not use it, so the draws after it stay the same either way.
  double previousVisit = std::min(m.previousVisitMinutes.Draw(traits), job.minutes) * 60;
  result.offlineAtLaunch = traits.Chance(m.offlineAtLaunch);
  double secondsOffline = m.secondsOfflineAtLaunch.Draw(traits);
  result.lowMemory = traits.Chance(m.lowMemoryShare);
  const SimDevice& device = result.lowMemory ? m.lowMemoryDevice : m.device;
  double availableMB = device.availableMB.Draw(traits);

  std::filesystem::path dataDir = tempRoot / fmt::format("session-{}", index);
  // Stored data left under the same index would turn a new player into a returning one.
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  {
    // This block ends the session before its data directory is removed below.
    SessionOptions options;
    options.dataDir = dataDir;
    options.assetsDir = job.assetsDir;
    options.seed = seed;
    Session session(std::move(options));  // puts the outside world back to its defaults

    ApplyNetworkModel(m);
    RemoteConfigSimulator::Instance()->Publish(job.config);
    // Every figure the game reads is the model's, never this machine's, so any worker gets the same answer.
    Device::SetSystemMemoryMB(device.memoryMB);
    Device::SetAvailableMemoryMB(static_cast<int64_t>(std::llround(availableMB)));
    Device::SetHeap(device.heapUsedMB, device.heapMaxMB);
    // The earlier visit draws from its own stream, so the counted session's draws do not depend on it.
    SimRng earlierFill(SimRng::Derive(seed, 101)), fill(SimRng::Derive(seed, 104));
    for (const char* n : kNetworks)
      for (const char* f : kFormats) AdFill::Set(n, f, fill.Chance(FillChance(m, n, f)));
    // The stream is held by reference, so it must outlive the tally that gets this callback.
    auto fillFrom = [&m](SimRng& rng) {
      // Drawn at each request, ahead of its completion: every load fills with the model's chance.
      return [&m, &rng](const std::string& network, const std::string& format) {
        AdFill::Set(network, format, rng.Chance(FillChance(m, network, format)));
      };
    };

    if (result.returning) {
      // A returning player has been here before: one earlier visit leaves its stored choices, unlocks,
      // fetched configuration and ad history, and ends with the app sent to the background.
      Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
      // Its counts are thrown away; it is here because Player needs a tally and the loads need
      // their fill draws.
      SessionTally earlier(fillFrom(earlierFill));
      Player before(session, m, SimRng::Derive(seed, 102), earlier, nullptr, nullptr, {});
      session.Boot();
      before.Play(previousVisit);
      if (!session.world().background()) session.world().SetBackground(true);
    }

    // Set before Boot, so the game already finds the network missing as it starts; the player's
    // network clock brings it back after secondsOffline.
    Device::SetReachability(result.offlineAtLaunch ? NetworkReachability::NotReachable
                                                   : NetworkReachability::ReachableViaLocalAreaNetwork);
    SessionTally tally(fillFrom(fill));
    if (job.timeline) tally.RecordTimeline();
    PolicyTally policy(job.minSecondsBetweenAds);
    // Built after the earlier visit and before Boot, so it skips the lines of the one and counts
    // those of the other.
    Player player(session, m, SimRng::Derive(seed, 103), tally, &result.notOffered, &policy,
                  {result.offlineAtLaunch, secondsOffline});
    session.Boot();
    result.playSeconds = player.Play(length);
    result.values = tally.values();
    result.problems = tally.problems();
    result.timeline = tally.timeline();
    result.policy = policy.hits();
    if (!job.trails.empty()) {
      // Session 7 of configuration A goes to `A-00007.trail`; the padding keeps the files in order
      // by name.
      std::ofstream out(job.trails / fmt::format("{}-{:05}.trail", job.label, index));
      for (auto& line : session.trail()) out << line << "\n";
      if (!out) throw std::runtime_error("cannot write the trail of session " + std::to_string(index));
    }
  }
  std::error_code ec;
  // The error is ignored: a directory that cannot be deleted should not cost a finished result.
  std::filesystem::remove_all(dataDir, ec);
  return result;
}

}  // namespace freeride
