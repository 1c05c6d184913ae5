/*
 * Tests the HTML pages and the figures behind them, from the page builder up to the two commands
 * that write a page to disk. The simulate tests play real sessions, then rebuild a ConfigRun from
 * the JSON report to work out which session the page has to show. The player tests feed recorded
 * directories to ReadPlayerRecords or RunPlayerReport and check counts, exit codes and messages.
 * Files are written only below a TempDir, so the records and assets in the source tree stay as
 * they are.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/chartjs.h"
#include "app/player_model.h"
#include "app/player_report.h"
#include "app/report_html.h"
#include "app/simulate.h"
#include "app/simulate_html.h"
#include "app/simulate_session.h"
#include "platform/engine/temp_dir.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"

namespace freeride {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kRecords = fs::path(FREERIDE_TESTS_DIR) / "app" / "player_records";

// A missing or malformed file makes json::parse throw, and gtest reports that as a failure of the
// calling test, so callers use the result unchecked.
json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// ---- the page

TEST(HtmlPageTest, IsSelfContainedAndNoTextCanBreakOutOfItsElement) {
  HtmlPage page("Tom & <Jerry>");
  HtmlTable t({"Name", "Value"});
  t.Add({"<b>bold</b> & co", "1.00"}, "beyond");
  // A script element ends at the first closing tag the HTML parser meets, even inside a quoted
  // JavaScript string, so quoting a label is not enough. Both the title and a bar label carry that
  // tag here.
  page.Chart(BarChart("</script><script>alert(1)</script>", {"x </script>"}, {{"A", {1}, {0.5}}}, "n"), t);
  std::string html = page.Html();

  EXPECT_NE(html.find("<title>Tom &amp; &lt;Jerry&gt;</title>"), std::string::npos);
  // The row's cells are matched as one string, which also fixes that the first column has the text
  // class and the number beside it has none.
  EXPECT_NE(html.find("<td class=\"text\">&lt;b&gt;bold&lt;/b&gt; &amp; co</td><td>1.00</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr class=\"beyond\">"), std::string::npos);
  EXPECT_EQ(html.find("alert(1)</script>"), std::string::npos) << "a label closed the chart's script element";
  // The chart library is in the page; nothing is fetched when it is opened.
  EXPECT_NE(html.find("Chart.js v" + std::string(ChartJsVersion())), std::string::npos);
  // The leading space limits the match to an attribute: script code such as x.src= inside the
  // chart library does not count.
  EXPECT_EQ(html.find(" src="), std::string::npos);
  EXPECT_EQ(html.find("<link"), std::string::npos);
}

// ---- simulate's page

SessionResult WithRevenue(int index, double revenue) {
  SessionResult s;
  s.index = index;
  s.values["revenue"] = revenue;
  return s;
}

// Checks which session stands for a run. For {0.4, 0.1, 0.2, 0.3} the median lies halfway between
// 0.2 and 0.3, at 0.25; sessions 2 and 3 are equally near, and the lower index, 2, wins.
TEST(SimulateHtmlTest, TheTimelineShowsTheSessionNearestTheMedianRevenue) {
  struct Case {
    const char* name;
    std::vector<double> revenue;
    int median;
  } cases[] = {
      {"odd count: the middle one", {0.3, 0.1, 0.2}, 2},
      {"even count: nearest the interpolated median, lowest index on a tie", {0.4, 0.1, 0.2, 0.3}, 2},
      {"all equal: the first", {0.5, 0.5, 0.5}, 0},
      {"one session", {0.7}, 0},
  };
  for (auto& c : cases) {
    ConfigRun run;
    // Sessions are numbered by their place in the list, so the expected index points straight at a
    // revenue in the case's row.
    for (size_t i = 0; i < c.revenue.size(); ++i)
      run.sessions.push_back(WithRevenue(static_cast<int>(i), c.revenue[i]));
    EXPECT_EQ(MedianSessionIndex(run), c.median) << c.name;
  }
  // An empty run has no median session, and -1 says so, since 0 would name a real one.
  EXPECT_EQ(MedianSessionIndex(ConfigRun{}), -1);
}

// Plays each session twice, without and with the timeline. Equal values show that recording does
// not alter the play, and the events summed by key must give back the session's totals.
TEST(SimulateHtmlTest, ASessionPlayedAgainWithItsTimelineIsTheSameSessionAndEveryCountIsOnIt) {
  std::string why;
  ASSERT_TRUE(RemoteConfigHost::SelectSource("simulator", fs::current_path(), &why)) << why;
  auto model = ParsePlayerModel(ReadJson(fs::path(FREERIDE_ASSETS_DIR) / "players.json"), json(), &why);
  ASSERT_TRUE(model) << why;
  SimJob job;
  job.config = ReadJson(fs::path(FREERIDE_ASSETS_DIR) / "remote-config.json");
  job.model = *model;
  job.minutes = 3;
  TempDir root("freeride-timeline-test");
  bool anyEvents = false;
  for (int index : {0, 1}) {
    SessionResult plain = SimulateSession(job, index, root.path());
    SimJob timed = job;
    timed.timeline = true;
    SessionResult again = SimulateSession(timed, index, root.path());
    EXPECT_EQ(again.values, plain.values) << "session " << index;
    EXPECT_TRUE(plain.timeline.empty());
    std::map<std::string, double> summed;
    double last = 0;
    for (auto& e : again.timeline) {
      summed[e.key] += e.value;
      // Starting from 0, this rejects negative times as well as events out of order; two events at
      // the same moment are allowed.
      EXPECT_GE(e.seconds, last) << e.key;
      EXPECT_LE(e.seconds, again.playSeconds + 1e-6) << e.key;
      last = e.seconds;
    }
    for (const char* key : {"interstitials", "rewarded.shown", "app_open", "rate_us.prompts", "revenue"}) {
      // A key may be absent from the values, which counts as zero here; summed[key] likewise
      // creates a zero when no event carried the key.
      auto it = plain.values.find(key);
      EXPECT_NEAR(summed[key], it == plain.values.end() ? 0 : it->second, 1e-9)
          << key << " session " << index;
    }
    // With no events and no counts the comparisons above would hold trivially, so at least one of
    // the two sessions must have recorded something.
    anyEvents = anyEvents || !again.timeline.empty();
  }
  EXPECT_TRUE(anyEvents) << "three minutes of play showed no ad at all";
  // The source was chosen through a static call and would outlast this test, so it is cleared for
  // whichever test runs next in the process.
  RemoteConfigHost::ClearSourceOverride();
}

TEST(SimulateHtmlTest, ThePageShowsTheMedianSessionOfTheRunAndNeverOverwritesAnInput) {
  TempDir dir("freeride-simhtml-test");
  SimulateOptions o;
  o.config = dir.path() / "config.json";
  // The temporary stream closes at the end of this statement, so the config is fully on disk
  // before RunSimulate reads it.
  std::ofstream(o.config) << ReadJson(fs::path(FREERIDE_ASSETS_DIR) / "remote-config.json").dump();
  o.sessions = 5;
  o.minutes = 2;
  o.jobs = 2;
  o.json = dir.path() / "report.json";
  o.html = dir.path() / "report.html";
  std::ostringstream out, err;
  ASSERT_EQ(RunSimulate(o, out, err), 0) << err.str();
  // The run is rebuilt from the JSON report, so the page is held against the same sessions the
  // command reported.
  ConfigRun run;
  json report = ReadJson(o.json);
  for (auto& j : report["configurations"][0]["sessions"]) {
    std::string why;
    auto s = SessionResult::FromJson(j, &why);
    ASSERT_TRUE(s) << why;
    run.sessions.push_back(*s);
  }
  ASSERT_EQ(run.sessions.size(), 5u);
  std::ifstream in(o.html);
  std::string page((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(page.find(fmt::format("A: session {} (", MedianSessionIndex(run))), std::string::npos);

  // Kept to compare with the file after the refused runs, one of which names the config itself as
  // its page.
  std::string config = ReadJson(o.config).dump();
  for (auto& [html, says] : std::vector<std::pair<fs::path, std::string>>{
           {o.config, "is also an input"}, {dir.path() / "gone" / "page.html", "cannot write the page"}}) {
    SimulateOptions bad = o;
    bad.html = html;
    bad.json.clear();
    std::ostringstream out2, err2;
    EXPECT_EQ(RunSimulate(bad, out2, err2), 2) << html;
    EXPECT_NE(err2.str().find(says), std::string::npos) << err2.str();
    EXPECT_EQ(out2.str(), "") << "sessions were played before the page was refused";
  }
  EXPECT_EQ(ReadJson(o.config).dump(), config);
}

// ---- what players did

TEST(PlayerReportTest, RecordsMakeSessionsFunnelAndPlacementsAndBadLinesAreCountedNotFatal) {
  PlayerRecords r;
  std::string why;
  ASSERT_TRUE(ReadPlayerRecords({kRecords / "phone-a", kRecords / "phone-b"}, &r, &why)) << why;

  // Two hours apart on phone A: two sessions; one on phone B.
  ASSERT_EQ(r.sessions.size(), 3u);
  EXPECT_EQ(r.sessions[0].actions, 3);
  EXPECT_EQ(r.sessions[0].analytics, 2);  // the user property is no event
  std::vector<FunnelStep> reached;
  for (auto& s : r.sessions) reached.push_back(s.reached);
  EXPECT_EQ(reached,
            (std::vector<FunnelStep>{FunnelStep::Unlock, FunnelStep::GamePlay, FunnelStep::GamePlay}));

  // Both phones use the same file names, so the key joins the directory and the file, as in
  // phone-a/analytics.jsonl.
  std::map<std::string, int> bad;
  for (auto& f : r.files)
    bad[f.path.parent_path().filename().string() + "/" + f.path.filename().string()] = f.bad;
  // The whole map is compared, so a file that is missing from the list or unexpectedly in it fails
  // as well as a wrong count.
  EXPECT_EQ(bad, (std::map<std::string, int>{{"phone-a/analytics.jsonl", 1},
                                             {"phone-a/attribution.jsonl", 1},
                                             {"phone-a/design-events.jsonl", 1},
                                             {"phone-b/attribution.jsonl", 0},
                                             {"phone-b/design-events.jsonl", 1}}));  // month 13

  // An interstitial is paid for under the placement whose event came last; once only.
  std::map<std::string, int> impressions;
  for (auto& [name, p] : r.placements) impressions[name] = p.impressions;
  // Seven placements with one impression each: a payment counted twice would show as a 2, and one
  // credited to the wrong event would move between names.
  EXPECT_EQ(impressions, (std::map<std::string, int>{{"AdMob (format not recorded)", 1},
                                                     {"Banner", 1},
                                                     {"Interstitial: menu_play_btn", 1},
                                                     {"Interstitial: pause_btn", 1},
                                                     {"Interstitial: placement unknown", 1},
                                                     {"Interstitial: setting_save_btn", 1},
                                                     {"Rewarded video", 1}}));
  EXPECT_NEAR(r.placements["Rewarded video"].revenue, 0.025, 1e-12);
}

// Each bad input must give exit code 2 and a message naming the path. In the first case one good
// directory does not make up for a missing one.
TEST(PlayerReportTest, AMissingDirectoryOrAnUnwritablePageIsAnErrorWithTheReason) {
  TempDir dir("freeride-report-test");
  std::ofstream(dir.path() / "file") << "x";
  struct Case {
    std::vector<fs::path> dirs;
    fs::path html;
    const char* says;
  } cases[] = {
      {{kRecords / "phone-a", dir.path() / "gone"}, "", "gone: no such directory"},
      {{dir.path() / "file"}, "", "file: not a directory"},
      {{kRecords / "phone-a"}, dir.path() / "no-such-dir" / "page.html", "page.html: cannot write the page"},
  };
  for (auto& c : cases) {
    ReportCommand command;
    command.dirs = c.dirs;
    command.html = c.html;
    std::ostringstream out, err;
    EXPECT_EQ(RunPlayerReport(command, out, err), 2) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
  // A directory without record files is a device that sent nothing: no sessions, no error.
  ReportCommand empty;
  // The directory still holds the plain file written above, which is not a record file and adds
  // nothing to the count.
  empty.dirs = {dir.path()};
  empty.html = dir.path() / "page.html";
  std::ostringstream out, err;
  EXPECT_EQ(RunPlayerReport(empty, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("1 device, 0 sessions"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(empty.html));
  // The finished page stands under its final name, with no partial file left beside it.
  EXPECT_FALSE(fs::exists(dir.path() / "page.html.part"));
}

}  // namespace
}  // namespace freeride
