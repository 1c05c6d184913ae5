#include "app/ad_policy.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/simulate.h"
#include "app/simulate_report.h"
#include "helpers/sim_scratch.h"

namespace freeride {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using Event = std::function<void(PolicyTally&)>;

Event Launch() {
  return [](PolicyTally& p) { p.Launch(); };
}
Event Act(PolicyTally::Action a = PolicyTally::Action::Tap) {
  return [a](PolicyTally& p) { p.PlayerAction(a); };
}
Event Show(const char* format, double t, bool moving = false, bool holding = false) {
  return [=](PolicyTally& p) { p.AdShown(t, format, moving, holding); };
}
Event Close(double t) {
  return [t](PolicyTally& p) { p.Closed(t); };
}
Event Away(double seconds) {
  return [seconds](PolicyTally& p) { p.Away(seconds); };
}

std::map<std::string, PolicyHit> Play(const std::vector<Event>& events) {
  PolicyTally tally(60);
  for (auto& e : events) e(tally);
  return tally.hits();
}

// Each check on a session made to breach it, and on the nearest session that keeps within it. The
// launch and the first tap are common to most: a launch interstitial is its own check.
TEST(AdPolicyTest, EachCheckFiresOnASessionThatBreachesItAndStaysSilentOnOneThatKeepsWithin) {
  const auto ask = PolicyTally::Action::AskForReward, leave = PolicyTally::Action::Leave;
  struct Case {
    const char* check;
    std::vector<Event> breach, keep;
  };
  const Case cases[] = {
      {"moving_or_holding",
       {Launch(), Act(), Show("interstitial", 30, true, false)},
       {Launch(), Act(), Show("interstitial", 30, false, false)}},
      {"moving_or_holding",  // a held pedal at a standstill, on an app-open ad
       {Launch(), Act(), Show("app-open", 30, false, true)},
       {Launch(), Act(), Show("banner", 30, true, true)}},
      {"too_soon",
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(), Act(), Show("interstitial", 74)},
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(), Act(), Show("interstitial", 75)}},
      {"too_soon",  // an app-open ad counts as much as an interstitial
       {Launch(), Show("app-open", 2), Close(6), Act(), Show("interstitial", 20)},
       {Launch(), Show("app-open", 2), Close(6), Act(ask), Show("rewarded", 20)}},
      {"too_soon",  // time away from the app counts: the networks space ads on the clock
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(leave), Away(30), Launch(),
        Show("app-open", 40)},
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(leave), Away(35), Launch(),
        Show("app-open", 40)}},
      {"after_app_open",
       {Launch(), Act(), Show("app-open", 100), Close(104), Show("interstitial", 200)},
       {Launch(), Act(), Show("app-open", 100), Close(104), Act(), Show("interstitial", 200)}},
      {"interstitial_at_launch",
       {Launch(), Show("interstitial", 1)},
       {Launch(), Show("app-open", 1), Close(4), Act(), Show("interstitial", 100)}},
      {"interstitial_at_launch",  // back in the app counts as a launch
       {Launch(), Act(), Act(leave), Launch(), Show("rewarded-interstitial", 300)},
       {Launch(), Act(), Act(leave), Launch(), Act(), Show("rewarded-interstitial", 300)}},
      {"interstitial_at_exit",
       {Launch(), Act(), Act(leave), Show("interstitial", 50)},
       {Launch(), Act(), Act(leave), Launch(), Act(), Show("interstitial", 50)}},
      {"interstitials_per_actions",
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(), Show("interstitial", 200)},
       {Launch(), Act(), Show("interstitial", 10), Close(15), Act(), Act(), Show("interstitial", 200)}},
      {"unrequested_rewarded",
       {Launch(), Act(), Show("rewarded", 100)},
       {Launch(), Act(ask), Show("rewarded", 100)}},
      {"unrequested_rewarded",  // one ask is one video, and leaving the app drops it
       {Launch(), Act(ask), Show("rewarded", 100), Close(120), Show("rewarded", 300)},
       {Launch(), Act(ask), Show("rewarded", 100), Close(120), Act(ask), Show("rewarded", 300)}},
      {"unrequested_rewarded",
       {Launch(), Act(ask), Act(leave), Launch(), Show("rewarded", 100)},
       {Launch(), Act(ask), Act(), Show("rewarded", 100)}},
  };
  for (auto& c : cases) {
    auto breach = Play(c.breach);
    ASSERT_TRUE(breach.count(c.check)) << c.check << " did not fire";
    EXPECT_EQ(breach.at(c.check).count, 1) << c.check;
    EXPECT_FALSE(Play(c.keep).count(c.check)) << c.check << " fired on the session that keeps within it";
  }

  // Every breach counts; the first one's time is kept.
  auto hits = Play({Launch(), Show("interstitial", 3), Close(8), Show("interstitial", 20), Close(25)});
  EXPECT_EQ(hits.at("interstitial_at_launch"), (PolicyHit{2, 3}));
  EXPECT_EQ(hits.at("too_soon"), (PolicyHit{1, 20}));
}

TEST(AdPolicyTest, OptionsChooseTheLevelPerCheckAndTheGapAndRefuseWhatTheyDoNotKnow) {
  std::string why;
  auto o = ParsePolicyOptions(
      json::parse(
          R"({"minSecondsBetweenAds": 90, "checks": {"too_soon": "fail", "interstitial_at_exit": "warn"}})"),
      &why);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->minSecondsBetweenAds, 90);
  EXPECT_EQ(o->Level("too_soon"), PolicyLevel::Fail);
  EXPECT_EQ(o->Level("interstitial_at_exit"), PolicyLevel::Warn);
  EXPECT_EQ(o->Level("unrequested_rewarded"), PolicyLevel::Warn) << "a check the file does not name warns";
  EXPECT_EQ(ParsePolicyOptions(o->ToJson(), &why), o) << "the options read back as written";

  const std::pair<const char*, const char*> bad[] = {
      {R"({"checks": {"too_son": "fail"}})", "checks.too_son: unknown check"},
      {R"({"checks": {"too_soon": "error"}})", "checks.too_soon: must be \"warn\" or \"fail\""},
      {R"({"minSecondsBetweenAds": -1})", "minSecondsBetweenAds: must be a number of seconds"},
      {R"({"minSecondsBetweenAd": 30})", "minSecondsBetweenAd: unknown key"},
      {R"([])", "must be a JSON object"},
  };
  for (auto& [text, reason] : bad) {
    EXPECT_FALSE(ParsePolicyOptions(json::parse(text), &why)) << text;
    EXPECT_NE(why.find(reason), std::string::npos) << text << " → " << why;
  }
}

// ---- whole runs

using Dir = test::SimScratch;

// The shipped configuration shows an app-open ad at the start and an interstitial on the menu's Play
// seconds later: with that check set to fail, the run fails with status 3 and names it, in the reports and
// on the page; with every ad switched off nothing is breached.
TEST(AdPolicyTest, ACheckSetToFailThatIsBreachedGivesStatusThreeAndTheReportsNameIt) {
  Dir dir;
  SimulateOptions o;
  o.config = dir.Write("shipped.json", test::ShippedRemoteConfig());
  o.policy = dir.Write("policy.json", json::parse(R"({"checks": {"too_soon": "fail"}})"));
  o.players = dir.Write("players.json", json::parse(R"({"returningShare": 1})"));
  o.sessions = 4;
  o.minutes = 1;
  o.json = dir.path() / "report.json";
  o.html = dir.path() / "report.html";
  auto page = [&] {
    std::ifstream in(o.html);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::ostringstream out, err;
  EXPECT_EQ(RunSimulate(o, out, err), 3) << err.str();
  EXPECT_NE(err.str().find("A breaches a check set to fail: Full-screen ad too soon after another"),
            std::string::npos)
      << err.str();
  json report = json::parse(std::ifstream(o.json));
  json finding;
  for (auto& f : report["configurations"][0]["policy"])
    if (f["check"] == "too_soon") finding = f;
  EXPECT_EQ(finding["level"], "fail");
  EXPECT_TRUE(finding["breached"].get<bool>());
  EXPECT_GT(finding["count"].get<int>(), 0);
  EXPECT_GT(finding["perHour"].get<double>(), 0);
  EXPECT_TRUE(finding["example"]["session"].is_number()) << finding.dump();
  EXPECT_NE(out.str().find("FAILED"), std::string::npos) << out.str();
  // The page is written all the same, for the operator to see why: the failed check's row stands out.
  std::string html = page();
  EXPECT_NE(
      html.find(fmt::format("<tr class=\"fail\"><td class=\"text\">A</td><td class=\"text\">Full-screen ad "
                            "too soon after another</td><td class=\"text\">fail</td><td>{}</td>",
                            finding["count"].get<int>())),
      std::string::npos)
      << html.substr(html.find("<h2>Policy checks"), 3000);

  json hidden = test::ShippedRemoteConfig();
  hidden["HideAllAds"] = true;
  o.config = dir.Write("hidden.json", hidden);
  std::ostringstream out2, err2;
  EXPECT_EQ(RunSimulate(o, out2, err2), 0) << err2.str();
  json quiet = json::parse(std::ifstream(o.json));
  for (auto& f : quiet["configurations"][0]["policy"]) EXPECT_FALSE(f["breached"].get<bool>()) << f.dump();
  EXPECT_NE(page().find("No check was breached."), std::string::npos);
  EXPECT_EQ(page().find("<tr class=\"fail\">"), std::string::npos);

  o.policy = dir.Write("bad.json", json::parse(R"({"checks": {"too_son": "fail"}})"));
  std::ostringstream out3, err3;
  EXPECT_EQ(RunSimulate(o, out3, err3), 2);
  EXPECT_NE(err3.str().find("bad.json: checks.too_son: unknown check"), std::string::npos) << err3.str();
}

}  // namespace
}  // namespace freeride
