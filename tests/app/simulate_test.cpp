/*
 * Checks the simulator from its smallest parts up to whole runs. A tally turns trail lines and
 * frames into named values, the report code summarises and compares those values across sessions,
 * and the player model is a set of defaults patched by a file. The run tests then join these up,
 * each with its own scratch directory for configurations, models and reports. They call
 * RunSimulate in the process, or start the host binary through RunSimulateBinary and read back its
 * exit status, JSON report and error text.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/player_model.h"
#include "app/simulate.h"
#include "app/simulate_report.h"
#include "app/simulate_session.h"
#include "helpers/sim_scratch.h"

namespace freeride {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using TempDir = test::SimScratch;

json DefaultModel() {
  std::ifstream in(fs::path(FREERIDE_ASSETS_DIR) / "players.json");
  return json::parse(in);
}

// Runs the real host's `simulate` and returns its exit status; its JSON report in `report` when asked.
int RunSimulateBinary(const std::string& args, const TempDir& dir, json* report = nullptr,
                      std::string* err = nullptr) {
  // Both names are fixed, so a second call with the same directory writes over the first one's
  // files. Each result is therefore read into the caller's variables before this returns.
  fs::path out = dir.path() / "report.json", errFile = dir.path() / "err.txt";
  std::string cmd = std::string(FREERIDE_BINARY) + " simulate " + args + " --json " + out.string() +
                    " >/dev/null 2>" + errFile.string();
  // This is a wait status, not an exit code: the macros below unpack it, and -1 stands for a
  // command that did not exit normally.
  int status = std::system(cmd.c_str());
  if (err) {
    std::ifstream in(errFile);
    err->assign(std::istreambuf_iterator<char>(in), {});
  }
  // Parsing with exceptions off turns a missing or broken report into a discarded value, so the
  // caller still reaches its check of the status and can print the error text.
  if (report) {
    std::ifstream in(out);
    *report = json::parse(in, nullptr, false);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sums one value over a configuration's sessions; index 0 is the --config side and 1 the --vs
// side. A session without the key adds 0.
double Total(const json& report, int config, const std::string& key) {
  double sum = 0;
  for (auto& s : report["configurations"][config]["sessions"]) sum += s["values"].value(key, 0.0);
  return sum;
}

// ---- counting from the trail

TEST(SimulateTallyTest, CountsAdsByPlacementRewardsUnlocksReviewsAndRevenueFromTrailLines) {
  std::vector<std::pair<std::string, std::string>> loads;
  SessionTally t([&](const std::string& n, const std::string& f) { loads.emplace_back(n, f); });
  // Feeds a group of lines as one call and then closes it. The grouping matters: a placement event
  // names the interstitial shown in its own call, and a show whose call ends without one counts as
  // "other".
  auto call = [&](std::initializer_list<const char*> lines) {
    for (const char* l : lines) t.Line(l);
    t.EndOfCall();
  };
  // The banner shown here stays up across the following calls until its hide line, so the frames
  // in between add to its seconds.
  call(
      {"scene Splash", "ad mediation interstitial load", "ad mediation banner show",
       "ad mediation banner paid",
       "attribution af_ad_revenue network=ApplovinMax revenue=0.0004 currency=USD ad_unit=u ad_type=BANNER"});
  t.Frame(1.5, true);
  t.Frame(2, false);  // under a full-screen ad or in the background: not seen
  // The placement event comes twice for one show, and still one menu interstitial is wanted.
  call({"ad mediation interstitial show", "log info Interstial", "design interstitial_shown_on_menu_play_btn",
        "design interstitial_shown_on_menu_play_btn", "ad mediation interstitial paid",
        "attribution af_ad_revenue network=ApplovinMax revenue=0.0125 currency=USD ad_unit=u ad_type=INTER"});
  call({"design interstitial_shown_on_pause_btn"});  // passed the gates but found no ad
  // The ad_type here is a class name and not a format such as INTER, yet the 0.01 must still land
  // under interstitial revenue as well as under admob.
  call({"ad admob interstitial show", "design interstitial_shown_on_change_car", "ad admob interstitial paid",
        "attribution af_ad_revenue network=GoogleAdMob revenue=0.01 currency=USD ad_unit=u "
        "ad_type=freeride.admob.AdValue"});
  call({"ad mediation interstitial show", "design interstitial_shown_on_time_base_ad"});
  call({"ad mediation interstitial show", "design interstitial_shown_on_pause_btn"});
  call({"ad mediation interstitial show"});  // no placement event followed
  // Two shows but one reward give rewarded.shown 2 and rewarded.watched 1. The vehicle and the cap
  // are the two unlocked items; selecting a car unlocks nothing.
  call({"ad mediation rewarded show", "ad mediation rewarded reward", "design vehicle_2_unlock_rewarded",
        "design unlock_btn_Cap_rewarded", "design selected_car_2", "ad mediation rewarded show"});
  // The request and the launch together make one review. The long load error is boiled down to a
  // short problem text, so that the file and component details do not split the count.
  call({"ad mediation app-open show", "review request", "review launch", "ad mediation mrec show",
        "log error Scene 'GamePlay' could not be loaded: GamePlay.json: Player: unknown component type 'X'"});
  // Banner and mrec are both up, so each gains 0.5 s. The banner ends at 1.5 + 0.5 = 2, since the
  // unseen 2 s frame and the 4 s after the hide add nothing.
  t.Frame(0.5, true);
  call({"ad mediation banner hide", "ad mediation mrec hide"});
  t.Frame(4, true);
  t.AddFullScreenSeconds(12);
  t.CountRateUsPrompt();

  // The five interstitials fall one to each placement, the event without a show adding none.
  // Revenue is 0.0004 + 0.0125 + 0.01 = 0.0229, split once by format and once by network.
  std::map<std::string, double> want{
      {"interstitials", 5},
      {"interstitials.menu", 1},
      {"interstitials.pause", 1},
      {"interstitials.in_game", 1},
      {"interstitials.ad_break", 1},
      {"interstitials.other", 1},
      {"rewarded.shown", 2},
      {"rewarded.watched", 1},
      {"items_unlocked", 2},
      {"app_open", 1},
      {"reviews", 1},
      {"banner_seconds", 2},
      {"mrec_seconds", 0.5},
      {"fullscreen_seconds", 12},
      {"rate_us.prompts", 1},
      {"revenue", 0.0229},
      {"revenue.banner", 0.0004},
      {"revenue.interstitial", 0.0225},
      {"revenue.mediation", 0.0129},
      {"revenue.admob", 0.01},
  };
  // A key the tally does not hold is read as 0, so a missing count fails against its wanted value
  // instead of throwing out of the loop.
  for (auto& [key, value] : want)
    EXPECT_NEAR(t.values().count(key) ? t.values().at(key) : 0, value, 1e-12) << key;
  EXPECT_EQ(t.scenesLoaded(), 1);
  EXPECT_EQ(t.problems(), (std::map<std::string, int>{{"the GamePlay scene could not be loaded", 1}}));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], std::make_pair(std::string("mediation"), std::string("interstitial")));
}

// ---- the report's arithmetic

SessionResult Result(int index, double playSeconds, std::map<std::string, double> values) {
  SessionResult r;
  r.index = index;
  r.playSeconds = playSeconds;
  r.values = std::move(values);
  return r;
}

// Throws on an unknown key, so a misspelt metric stops its test rather than being compared as
// zeros.
const MetricInfo& Metric(const std::string& key) {
  for (auto& m : SimMetrics())
    if (m.key == key) return m;
  throw std::runtime_error("no metric " + key);
}

TEST(SimulateReportTest, PercentilesPerSessionAndPooledRatesPerHour) {
  std::vector<SessionResult> a{Result(0, 600, {{"interstitials", 1}, {"fullscreen_seconds", 60}}),
                               Result(1, 1200, {{"interstitials", 2}, {"fullscreen_seconds", 120}}),
                               Result(2, 1800, {{"interstitials", 6}}),
                               Result(3, 3600, {{"interstitials", 3}, {"fullscreen_seconds", 360}})};
  MetricSummary s = Summarize(a, Metric("interstitials"));
  EXPECT_DOUBLE_EQ(s.perSession.mean, 3);
  // Percentiles interpolate between ranks 0 to n - 1. With four values p10 sits at rank 0.3,
  // giving 1 + 0.3 * 1 = 1.3, and p90 at rank 2.7, giving 3 + 0.7 * 3 = 5.1.
  EXPECT_DOUBLE_EQ(s.perSession.p10, 1.3);  // between the 1st and 2nd of 1, 2, 3, 6
  EXPECT_DOUBLE_EQ(s.perSession.p50, 2.5);
  EXPECT_DOUBLE_EQ(s.perSession.p90, 5.1);
  // Averaging the four rates would give 27 / 4 = 6.75, letting short sessions weigh as much as
  // long ones. The percentiles do use the rates, sorted 3, 6, 6, 12: p10 is 3 + 0.3 * 3 = 3.9 and
  // p90 is 6 + 0.7 * 6 = 10.2.
  EXPECT_DOUBLE_EQ(s.perHour.mean, 6);   // 12 interstitials in 2 hours, not the mean of the rates
  EXPECT_DOUBLE_EQ(s.perHour.p10, 3.9);  // of the rates 6, 6, 12, 3
  EXPECT_DOUBLE_EQ(s.perHour.p50, 6);
  EXPECT_DOUBLE_EQ(s.perHour.p90, 10.2);

  MetricSummary share = Summarize(a, Metric("fullscreen_share"));
  // The mean is 0.075, while the sessions' own shares are 0.1, 0.1, 0 and 0.1 with a median of
  // 0.1. The third session has no fullscreen_seconds and counts as 0.
  EXPECT_DOUBLE_EQ(share.perSession.mean, 540.0 / 7200);  // pooled seconds over pooled play
  EXPECT_DOUBLE_EQ(share.perSession.p50, 0.1);
  EXPECT_DOUBLE_EQ(Summarize(a, Metric("play_seconds")).perSession.mean, 1800);
  // No sessions at all must give 0, not an index past the end or a division by zero.
  EXPECT_DOUBLE_EQ(Summarize({}, Metric("interstitials")).perSession.p90, 0);
}

TEST(SimulateReportTest, DifferencesArePairedBySessionAndJudgedAgainstTwoStandardErrors) {
  std::vector<SessionResult> a, b;
  const double play[] = {600, 1200, 1800, 3600};
  // Added to an app_open of 1, these give b the values 2, 0, 2, 0 against 1 in every session of a.
  const double alternating[] = {1, -1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    a.push_back(Result(i, play[i], {{"interstitials", 2.0 + i}, {"app_open", 1}}));
    b.push_back(Result(i, play[i], {{"interstitials", 3.0 + i}, {"app_open", 1 + alternating[i]}}));
  }
  // One more interstitial for every player: a small difference, but no noise at all.
  auto [steady, steadyHour] = Compare(a, b, Metric("interstitials"));
  EXPECT_DOUBLE_EQ(steady.difference, 1);
  ASSERT_TRUE(steady.noise);
  // Each pair differs by exactly 1, so the differences have no spread and even a small change
  // stands out from the noise.
  EXPECT_NEAR(*steady.noise, 0, 1e-12);
  EXPECT_TRUE(steady.beyondNoise);
  // The rate pools 2 + 3 + 4 + 5 = 14 interstitials over 7200 s of play, which is 7 an hour; b has
  // 18, so 9 an hour and a difference of 2.
  EXPECT_DOUBLE_EQ(steadyHour.a, 14.0 / 2);
  EXPECT_DOUBLE_EQ(steadyHour.difference, 2);

  // Up for some players, down for as many: no difference, and the noise is 2 sd / sqrt(n).
  auto [mixed, mixedHour] = Compare(a, b, Metric("app_open"));
  EXPECT_DOUBLE_EQ(mixed.difference, 0);
  ASSERT_TRUE(mixed.noise);
  // The differences 1, -1, 1, -1 have squares summing to 4. Divided by n - 1 = 3 that is the
  // variance, and two standard errors are 2 * sqrt(4/3) / sqrt(4), about 1.155.
  EXPECT_NEAR(*mixed.noise, 2 * std::sqrt(4.0 / 3) / 2, 1e-12);
  EXPECT_FALSE(mixed.beyondNoise);
  EXPECT_FALSE(mixedHour.beyondNoise);

  // A sample deviation divides by n - 1, which is 0 here, so the noise stays empty and the
  // difference may not be called beyond it.
  auto [single, singleHour] = Compare({a[0]}, {b[0]}, Metric("interstitials"));
  EXPECT_FALSE(single.noise) << "one session says nothing about the noise";
  EXPECT_FALSE(single.beyondNoise);
}

// ---- the player model

TEST(PlayerModelTest, DefaultsParseAndAFileChangesOnlyWhatItNames) {
  std::string why;
  // A null patch leaves the defaults as they are, which gives the base the patched model is
  // compared with.
  auto base = ParsePlayerModel(DefaultModel(), json(), &why);
  ASSERT_TRUE(base) << why;
  auto changed = ParsePlayerModel(
      DefaultModel(),
      json::parse(R"({"perMinuteOfPlay": {"pause": 2}, "sessionMinutes": {"min": 1, "max": 3}})"), &why);
  ASSERT_TRUE(changed) << why;
  EXPECT_EQ(changed->perMinuteOfPlay.pause, 2);
  EXPECT_EQ(changed->perMinuteOfPlay.openGarage, base->perMinuteOfPlay.openGarage);
  // A distribution is replaced whole: the default's median and sigma do not leak into the new range.
  EXPECT_EQ(changed->sessionMinutes.kind, SimDistribution::Kind::Uniform);
  // For a uniform distribution a and b hold the min and the max.
  EXPECT_EQ(changed->sessionMinutes.a, 1);
  EXPECT_EQ(changed->sessionMinutes.b, 3);

  struct Bad {
    const char* patch;
    const char* error;
  };
  // Each error starts with the dotted path of the offending key. The heap case gives no heapMaxMB,
  // so its 900 is judged against the default's maximum: limits are checked on the merged model,
  // not on the patch alone.
  const Bad bad[] = {
      {R"({"perMinuteOfPlay": {"openGarag": 1}})", "perMinuteOfPlay.openGarag: unknown key"},
      {R"({"returningShare": 1.5})", "returningShare: must be from 0 to 1"},
      {R"({"sessionMinutes": {"min": 5, "max": 2}})", "sessionMinutes: min is above max"},
      {R"({"sessionMinutes": {"min": 5}})", "sessionMinutes: give either min and max, or median and sigma"},
      {R"({"pause": {"seconds": "long"}})", "pause.seconds: expected a number"},
      {R"({"rateUs": {"answers": {"noThanks": 0}}})", "rateUs.answers: the weights cannot all be 0"},
      {R"({"networks": {"admob": {"fill": {"video": 0.5}}}})",
       "networks.admob.fill.video: unknown ad format"},
      {R"({"lowMemoryDevice": {"heapUsedMB": 900}})", "lowMemoryDevice: heapUsedMB is above heapMaxMB"},
      {R"([1, 2])", "the model must be a JSON object"},
  };
  for (auto& b : bad) {
    EXPECT_FALSE(ParsePlayerModel(DefaultModel(), json::parse(b.patch), &why)) << b.patch;
    EXPECT_NE(why.find(b.error), std::string::npos) << b.patch << " → " << why;
  }
}

// ---- whole runs

// A player who does nothing but press Play after 2 s, in 30-second sessions, with every ad filling and
// simple revenue: each session is the splash, the menu, one interstitial on Play closed after 5 s, and
// gameplay until the end.
json TinyModel() {
  return json::parse(R"({
    "sessionMinutes": 1, "returningShare": 0, "offlineAtLaunch": 0, "networkLossesPerHour": 0,
    "lowMemoryShare": 0,
    "menu": {"secondsBeforePlay": 2, "openSettings": 0},
    "perMinuteOfPlay": {"openGarage": 0, "openOutfit": 0, "pause": 0, "leaveApp": 0},
    "interstitial": {"closeAtFirstChance": 1, "secondsToClose": 5},
    "networks": {"mediation": {"fill": {"interstitial": 1, "banner": 1, "mrec": 1, "rewarded": 1, "app-open": 1},
                               "revenue": {"interstitial": 0.5, "banner": 0, "mrec": 0}}}
  })");
}

TEST(SimulateRunTest, TinyDeterministicModelGivesTheReportItImplies) {
  TempDir dir;
  SimulateOptions o;
  o.config = dir.Write("config.json", test::ShippedRemoteConfig());
  o.players = dir.Write("players.json", TinyModel());
  o.sessions = 3;
  // Overrides the model's sessionMinutes of 1, which is why 30 s of play is expected below.
  o.minutes = 0.5;
  o.json = dir.path() / "report.json";
  std::ostringstream out, err;
  ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
  std::ifstream in(o.json);
  json report = json::parse(in);
  auto& metrics = report["configurations"][0]["metrics"];
  for (auto& s : report["configurations"][0]["sessions"]) {
    EXPECT_NEAR(s["playSeconds"].get<double>(), 30, 1.0 / 60) << s.dump();
    EXPECT_EQ(s["values"].value("interstitials.menu", 0.0), 1) << s.dump();
    EXPECT_NEAR(s["values"].value("fullscreen_seconds", 0.0), 5, 1e-9) << s.dump();
  }
  // The sessions are alike, so the mean and each percentile must come out at the same number.
  auto near = [&](const char* key, const char* scale, double want) {
    for (const char* stat : {"mean", "p10", "p50", "p90"})
      EXPECT_NEAR(metrics[key][scale][stat].get<double>(), want, 1e-3) << key << " " << scale << " " << stat;
  };
  near("interstitials", "perSession", 1);
  near("interstitials", "perHour", 120);  // one every 30 s of play
  near("revenue.interstitial", "perSession", 0.5);
  // 0.5 per interstitial at 120 an hour makes 60.
  near("revenue.interstitial", "perHour", 60);
  near("fullscreen_share", "perSession", 5.0 / 30);
  near("rewarded.shown", "perSession", 0);
  EXPECT_NE(out.str().find("Interstitials"), std::string::npos) << out.str();
}

TEST(SimulateRunTest, TheSameSeedGivesTheSameReportWhateverTheNumberOfThreads) {
  TempDir dir;
  json other = test::ShippedRemoteConfig();
  other["GamesAdTimer"] = 20;
  std::string args = "--config " + dir.Write("a.json", test::ShippedRemoteConfig()).string() + " --vs " +
                     dir.Write("b.json", other).string() + " --sessions 5 --minutes 1";
  json one, three, seed8;
  std::string err;
  ASSERT_EQ(RunSimulateBinary(args + " --seed 7 --jobs 1", dir, &one, &err), 0) << err;
  ASSERT_EQ(RunSimulateBinary(args + " --seed 7 --jobs 3", dir, &three, &err), 0) << err;
  // Whole reports are compared, so neither the order in which threads finish nor the job count may
  // show up in them.
  EXPECT_EQ(one.dump(), three.dump());
  ASSERT_EQ(RunSimulateBinary(args + " --seed 8 --jobs 3", dir, &seed8, &err), 0) << err;
  // Just the sessions are compared here: a report that merely recorded its seed would differ
  // without any change in play.
  EXPECT_NE(one["configurations"][0]["sessions"].dump(), seed8["configurations"][0]["sessions"].dump())
      << "another seed plays other sessions";
}

// Needs the live ad gate: with the declining gate both sides show nothing and the second half fails.
TEST(SimulateRunTest, HideAllAdsShowsNoAdsWhereTheDefaultConfigurationDoes) {
  TempDir dir;
  json hidden = test::ShippedRemoteConfig();
  hidden["HideAllAds"] = true;
  std::string args = "--config " + dir.Write("hidden.json", hidden).string() + " --vs " +
                     dir.Write("default.json", test::ShippedRemoteConfig()).string() +
                     " --sessions 8 --minutes 2 --jobs 4";
  json report;
  std::string err;
  ASSERT_EQ(RunSimulateBinary(args, dir, &report, &err), 0) << err;
  // These must be exactly 0 on the hidden side; the checks after the loop keep that from passing
  // merely because no ads were ever on offer.
  for (const char* key : {"interstitials", "rewarded.shown", "rewarded_interstitials", "app_open",
                          "banner_seconds", "mrec_seconds", "fullscreen_seconds", "revenue"})
    EXPECT_EQ(Total(report, 0, key), 0) << key;
  EXPECT_GT(Total(report, 1, "interstitials"), 0) << "the same players see ads without the master switch";
  EXPECT_GT(Total(report, 1, "revenue"), 0);
}

// In-game interstitials come from the garage and outfit screens' select buttons; until those screens are
// in the gameplay scene there is nothing to compare.
bool GameplayHasGarageAndOutfit() {
  std::ifstream in(fs::path(FREERIDE_ASSETS_DIR) / "scenes" / "GamePlay.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The quotes are part of the search, so a longer name that only contains one of these does not
  // match.
  return text.find("\"GarageSelectButton\"") != std::string::npos &&
         text.find("\"OutfitSelectButton\"") != std::string::npos;
}

TEST(SimulateRunTest, AShorterGamesAdTimerShowsMoreInGameInterstitials) {
  if (!GameplayHasGarageAndOutfit()) GTEST_SKIP() << "the gameplay scene has no garage or outfit screen yet";
  TempDir dir;
  json shortTimer = test::ShippedRemoteConfig(), longTimer = test::ShippedRemoteConfig();
  shortTimer["GamesAdTimer"] = 15;
  longTimer["GamesAdTimer"] = 240;
  // Frequent garage and outfit visits give the in-game placement many chances, while pauses and
  // leaving the app are switched off so that they do not interrupt play.
  json model = json::parse(R"({
    "sessionMinutes": 4, "returningShare": 0, "offlineAtLaunch": 0, "networkLossesPerHour": 0,
    "perMinuteOfPlay": {"openGarage": 2, "openOutfit": 2, "pause": 0, "leaveApp": 0}
  })");
  std::string args = "--config " + dir.Write("short.json", shortTimer).string() + " --vs " +
                     dir.Write("long.json", longTimer).string() + " --players " +
                     dir.Write("players.json", model).string() + " --sessions 10 --minutes 4 --jobs 4";
  json report;
  std::string err;
  ASSERT_EQ(RunSimulateBinary(args, dir, &report, &err), 0) << err;
  EXPECT_GT(Total(report, 0, "interstitials.in_game"), Total(report, 1, "interstitials.in_game"));
  // A larger total could be chance in ten sessions, so the paired difference must also exceed two
  // standard errors.
  EXPECT_TRUE(report["comparison"]["interstitials.in_game"]["perSession"]["beyondNoise"].get<bool>())
      << report["comparison"]["interstitials.in_game"].dump();
}

TEST(SimulateRunTest, BadInputIsRefusedWithTheReasonAndAFailedSessionFailsTheRun) {
  TempDir dir;
  fs::path config = dir.Write("config.json", test::ShippedRemoteConfig());
  struct Bad {
    std::function<void(SimulateOptions&)> change;
    const char* reason;
  };
  // The changes run later, one to a fresh set of options with a valid configuration, so the named
  // reason can come from that one change. Files they need are written at that moment.
  const Bad bad[] = {
      {[](SimulateOptions& o) { o.config.clear(); }, "--config is required"},
      {[&](SimulateOptions& o) { o.config = dir.path() / "missing.json"; }, "missing.json"},
      {[&](SimulateOptions& o) { o.config = dir.Write("list.json", json::array()); }, "list.json"},
      {[](SimulateOptions& o) { o.sessions = 0; }, "--sessions must be from 1"},
      {[](SimulateOptions& o) { o.minutes = -1; }, "--minutes must be above 0"},
      {[](SimulateOptions& o) { o.jobs = -2; }, "--jobs must be from 0"},
      {[&](SimulateOptions& o) {
         o.players = dir.Write("p.json", json::parse(R"({"pause": {"resum": 1}})"));
       },
       "pause.resum: unknown key"},
      // Refused before the first session.
      {[&](SimulateOptions& o) { o.json = dir.path() / "no-such-dir" / "report.json"; },
       "report.json: cannot write the report: No such file or directory"},
  };
  for (auto& b : bad) {
    SimulateOptions o;
    o.config = config;
    b.change(o);
    std::ostringstream out, err;
    // Status 2 means the input was refused; a session that fails during the run gives 1, as the
    // last part of this test expects.
    EXPECT_EQ(RunSimulate(o, out, err), 2) << b.reason;
    EXPECT_NE(err.str().find(b.reason), std::string::npos) << err.str();
  }

  // A misspelt key is run as written, with a warning, since the service would publish it just so. A
  // session that throws (its trail's name is taken by a directory) fails the run, naming the session.
  SimulateOptions typo;
  json c = test::ShippedRemoteConfig();
  c["GamesAdTimr"] = 10;
  typo.config = dir.Write("typo.json", c);
  typo.sessions = 3;
  typo.minutes = 0.1;
  typo.jobs = 2;
  typo.trails = dir.path() / "trails";
  // The directory sits where session 1 would write its trail, so opening that file fails while the
  // other sessions have nothing in their way.
  fs::create_directories(typo.trails / "A-00001.trail");
  typo.json = dir.path() / "typo-report.json";
  std::ostringstream out, err;
  EXPECT_EQ(RunSimulate(typo, out, err), 1);
  EXPECT_FALSE(fs::exists(typo.json)) << "a report file made for a failed run is removed";
  EXPECT_NE(err.str().find("'GamesAdTimr' is not a key the game reads"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("session 1 of A failed: cannot write the trail of session 1"), std::string::npos)
      << err.str();
  EXPECT_EQ(out.str(), "") << "no report from a failed run";
}

}  // namespace
}  // namespace freeride
