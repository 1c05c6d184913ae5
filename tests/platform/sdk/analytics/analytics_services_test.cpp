/*
 * Checks the simulated analytics, design event and attribution services, which send each accepted
 * record to three places: a line on the trail, a list in memory, and a JSON line in the world's
 * data directory. Each test creates its World before calling the static service functions, and
 * reaches the simulators behind them through world.System. A fixed wall clock makes the file's
 * timestamps exact enough to compare as text. Simulator settings are shared by successive worlds,
 * so the fixture restores them before and after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_service.h"
#include "platform/sdk/analytics/analytics_test_support.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "platform/sdk/analytics/design_event_service.h"

namespace freeride {
namespace {

using analytics_test::FileMode;
using analytics_test::ReadJsonLines;
using analytics_test::TempDir;
using records::ShortestNumber;
using records::UtcTimestamp;

// Options for a world that writes its records into dir. The start time's fraction, .25, is exact
// in binary, so it prints as .250 without rounding.
WorldOptions InDir(const std::filesystem::path& dir) {
  WorldOptions o;
  o.dataDir = dir;
  o.wallClockStart = 1798761600.25;  // 2027-01-01T00:00:00.250Z
  return o;
}

// The settings can make calls throw; left set, they would break whichever test runs next.
class AnalyticsServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { AnalyticsSimSettings::Restore(); }
  void TearDown() override { AnalyticsSimSettings::Restore(); }
};

TEST_F(AnalyticsServicesTest, EventsReachTrailMemoryAndOwnerOnlyFile) {
  TempDir dir;
  World world(InDir(dir.path()));
  TrailCapture trail;
  Analytics::LogEvent("selected_car_1");
  Analytics::LogEvent("resume_btn_clicked", "resume_btn_clicked", "resume_btn_clicked");
  Analytics::LogEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                        {"ad_source", "Mock Network"},
                                        {"count", 3},
                                        {"value", 0.0015},
                                        {"whole", 2.0},
                                        {"currency", "USD"}});
  // The trail is for reading and drops number types: 2.0 shows as "whole=2", while the file below
  // keeps 2.0.
  EXPECT_EQ(trail.lines(), (std::vector<std::string>{
                               "analytics selected_car_1",
                               "analytics resume_btn_clicked resume_btn_clicked=resume_btn_clicked",
                               "analytics ad_impression ad_platform=AppLovin ad_source=Mock Network count=3 "
                               "value=0.0015 whole=2 currency=USD",
                           }));

  auto& sim = world.System<AnalyticsSimulator>();
  ASSERT_EQ(sim.events().size(), 3u);
  // The count is still an integer in memory, not text or a floating-point number.
  EXPECT_EQ(sim.events()[2].parameters[2], AnalyticsParameter("count", 3));

  // No frame has run and the world is still alive, so a record must be in the file without waiting
  // for a step or for shutdown.
  auto lines = ReadJsonLines(dir.path() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].dump(),
            R"({"time":"2027-01-01T00:00:00.250Z","name":"selected_car_1","parameters":{}})");
  // Types survive and the parameters keep their order.
  EXPECT_EQ(lines[2]["parameters"].dump(),
            R"({"ad_platform":"AppLovin","ad_source":"Mock Network","count":3,"value":0.0015,"whole":2.0,)"
            R"("currency":"USD"})");
  // Octal 0600: only the owner can read or write the file.
  EXPECT_EQ(FileMode(dir.path() / "analytics.jsonl"), 0600u);
}

TEST_F(AnalyticsServicesTest, RejectedEventsLeaveNoTrace) {
  TempDir dir;
  World world(InDir(dir.path()));
  TrailCapture trail;
  LogCapture log;
  auto& sim = world.System<AnalyticsSimulator>();

  Analytics::LogEvent("");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Analytics event without a name dropped"));

  // While collection is off, events and user properties are dropped, not queued: turning it on
  // again brings none of them back.
  Analytics::SetAnalyticsCollectionEnabled(false);
  Analytics::LogEvent("while_off");
  Analytics::SetUserProperty("tier", "gold");
  Analytics::SetAnalyticsCollectionEnabled(true);

  AnalyticsSimSettings::Instance()->logEventThrows = true;
  // The throw must come before anything is recorded, or the empty checks below would fail.
  EXPECT_THROW(Analytics::LogEvent("boom"), std::runtime_error);

  EXPECT_TRUE(trail.lines().empty());
  EXPECT_TRUE(sim.events().empty());
  EXPECT_TRUE(sim.userProperties().empty());
  // The file appears only with a first accepted event; starting the world does not create it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "analytics.jsonl"));
}

// A check finishes at the end of a frame, one frame after the request plus any extra frames set:
// with checkExtraFrames at 2 it takes 1 + 2 = 3 steps.
TEST_F(AnalyticsServicesTest, DependencyCheckCompletesOnAWorkerAtTheEndOfAFrame) {
  World world;
  const auto mainId = std::this_thread::get_id();
  struct Case {
    AnalyticsSimSettings settings;
    DependencyStatus expected;
    int framesBeforeDone;
  };
  std::vector<Case> cases = {
      {{}, DependencyStatus::Available, 1},
      {{.checkStatus = DependencyStatus::UnavailableMissing}, DependencyStatus::UnavailableMissing, 1},
      {{.checkExtraFrames = 2}, DependencyStatus::Available, 3},
  };
  for (auto& c : cases) {
    *AnalyticsSimSettings::Instance() = c.settings;
    // Atomic because the callback writes them from the worker thread.
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{false};
    // No case expects this value, so a status that was never delivered would show.
    std::atomic<DependencyStatus> got{DependencyStatus::UnavailableOther};
    Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
      got = s;
      onWorker = std::this_thread::get_id() != mainId;
      ++calls;
    });
    for (int f = 1; f <= c.framesBeforeDone; ++f) {
      // Tested before each step, so an answer even one frame early fails.
      EXPECT_EQ(calls, 0) << "frame " << f;
      world.Step();
    }
    // Read straight after Step with no waiting, so the step must not return before the worker has
    // run the callback.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(world.System<AnalyticsSimulator>().pendingChecks(), 0u);
  }
}

TEST_F(AnalyticsServicesTest, DependencyCheckThatCannotStartThrowsAndOneCutShortNeverCompletes) {
  // Declared outside the block so that it outlives the world and can be read after the world is
  // gone.
  std::atomic<int> calls{0};
  {
    World world;
    AnalyticsSimSettings::Instance()->checkThrows = true;
    EXPECT_THROW(Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; }),
                 std::runtime_error);
    // A check that throws must not stay queued, or a later frame would answer a caller who was
    // already told it failed.
    EXPECT_EQ(world.System<AnalyticsSimulator>().pendingChecks(), 0u);

    AnalyticsSimSettings::Instance()->checkThrows = false;
    // No frame follows, so this check is still pending when the world is destroyed, and its
    // callback is dropped rather than run on the way out.
    Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
  }  // the process ends before the frame does
  EXPECT_EQ(calls, 0);
}

TEST_F(AnalyticsServicesTest, SimulatorSettingsOutliveTheWorld) {
  AnalyticsSimSettings::Instance()->checkStatus = DependencyStatus::UnavailableDisabled;
  World restarted;  // what the host's restart does
  EXPECT_EQ(AnalyticsSimSettings::Instance()->checkStatus, DependencyStatus::UnavailableDisabled);
}

TEST_F(AnalyticsServicesTest, DesignAndErrorEvents) {
  TempDir dir;
  World world(InDir(dir.path()));
  TrailCapture trail;
  LogCapture log;
  DesignEvents::NewDesignEvent("selected item: Jeanz_2");
  // The line break tests both outputs: the trail turns it into a space to keep one record per
  // line, while the file keeps it as an escaped \n inside the JSON string.
  DesignEvents::NewErrorEvent(ErrorSeverity::Debug, "AdValueError: bad value\nsecond line");
  DesignEvents::NewDesignEvent("");
  EXPECT_EQ(trail.lines(),
            (std::vector<std::string>{"design selected item: Jeanz_2",
                                      "design-error Debug AdValueError: bad value second line"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Design event without an identifier dropped"));

  auto& sim = world.System<DesignEventSimulator>();
  // The ids cover design events only, while events() holds errors as well: one id against two
  // events. The dropped one is in neither.
  EXPECT_EQ(sim.designIds(), std::vector<std::string>{"selected item: Jeanz_2"});
  ASSERT_EQ(sim.events().size(), 2u);
  EXPECT_EQ(sim.events()[1].severity, ErrorSeverity::Debug);

  auto lines = ReadJsonLines(dir.path() / "design-events.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].dump(),
            R"({"time":"2027-01-01T00:00:00.250Z","type":"design","name":"selected item: Jeanz_2"})");
  EXPECT_EQ(lines[1].dump(), R"({"time":"2027-01-01T00:00:00.250Z","type":"error","severity":"Debug",)"
                             R"("message":"AdValueError: bad value\nsecond line"})");
  EXPECT_EQ(FileMode(dir.path() / "design-events.jsonl"), 0600u);
}

TEST_F(AnalyticsServicesTest, AttributionRevenueReports) {
  TempDir dir;
  World world(InDir(dir.path()));
  TrailCapture trail;
  // 60 frames make one second, so both reports are stamped 00:00:01.250 rather than 00:00:00.250.
  world.StepFrames(60);  // a second later on the wall clock
  // The AdMob path: micro-units divided in single precision, then widened.
  double admob = static_cast<double>(static_cast<float>(1500) / 1000000.0f);
  Attribution::LogAdRevenue("af_ad_revenue", MediationNetwork::GoogleAdMob, admob, "USD",
                            {{"ad_unit", "unit-1"}, {"ad_type", "GoogleMobileAds.Api.AdValue"}});
  // ad_unit is given twice: the last value, u3, wins, but it keeps the first one's place ahead of
  // ad_type, on the trail and in the file.
  Attribution::LogAdRevenue("af_ad_revenue", MediationNetwork::ApplovinMax, 0.25, "USD",
                            {{"ad_unit", "u2"}, {"ad_type", "REWARDED"}, {"ad_unit", "u3"}});
  ASSERT_EQ(trail.lines().size(), 2u);
  EXPECT_EQ(trail.lines()[0],
            "attribution af_ad_revenue network=GoogleAdMob revenue=" + ShortestNumber(admob) +
                " currency=USD ad_unit=unit-1 ad_type=GoogleMobileAds.Api.AdValue");
  // The text is short, yet reading it back gives the same double, so the trail loses no revenue
  // digits.
  EXPECT_EQ(std::stod(ShortestNumber(admob)), admob);  // round-trips exactly
  EXPECT_EQ(
      trail.lines()[1],
      "attribution af_ad_revenue network=ApplovinMax revenue=0.25 currency=USD ad_unit=u3 ad_type=REWARDED");

  auto& sim = world.System<AttributionSimulator>();
  ASSERT_EQ(sim.reports().size(), 2u);
  EXPECT_EQ(sim.reports()[0].revenue, admob);
  auto lines = ReadJsonLines(dir.path() / "attribution.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].dump(),
            R"({"time":"2027-01-01T00:00:01.250Z","name":"af_ad_revenue","network":"ApplovinMax",)"
            R"("revenue":0.25,"currency":"USD","parameters":{"ad_unit":"u3","ad_type":"REWARDED"}})");
  EXPECT_EQ(FileMode(dir.path() / "attribution.jsonl"), 0600u);
}

TEST_F(AnalyticsServicesTest, FilesOnlyWhereTheWorldHasADataDirectoryAndNeverThroughALink) {
  {
    World world;  // no data directory
    Analytics::LogEvent("a");
    EXPECT_TRUE(world.System<AnalyticsSimulator>().filePath().empty());
    // Without a directory the event is still kept in memory; only the file is left out.
    EXPECT_EQ(world.System<AnalyticsSimulator>().events().size(), 1u);
  }
  TempDir dir;
  auto target = dir.path() / "elsewhere";
  { std::ofstream(target) << "keep\n"; }
  // The link takes the log's name before the world starts, so the first write meets it. Following
  // it would append events to a file outside the log.
  std::filesystem::create_symlink(target, dir.path() / "design-events.jsonl");
  World world(InDir(dir.path()));
  LogCapture log;
  TrailCapture trail;
  DesignEvents::NewDesignEvent("first");
  DesignEvents::NewDesignEvent("second");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // said once, then given up on
  EXPECT_TRUE(log.ContainsText("design-events.jsonl"));
  // Losing the file does not stop the other two outputs: both events reach the trail and memory.
  EXPECT_EQ(trail.lines(), (std::vector<std::string>{"design first", "design second"}));
  EXPECT_EQ(world.System<DesignEventSimulator>().designIds().size(), 2u);
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  // The link's target is neither appended to nor emptied.
  EXPECT_EQ(content, "keep\n");
}

TEST(AnalyticsRecordText, UtcTimestamps) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Times are rounded to the millisecond before being split into fields. 59.9996 seconds becomes
  // 60.000, which must carry through minute, hour and day into the new year instead of printing
  // 1000 milliseconds. The last case is half a second before the end of a leap day.
  for (auto c : std::vector<Case>{{0, "1970-01-01T00:00:00.000Z"},
                                  {1798761600.25, "2027-01-01T00:00:00.250Z"},
                                  {1798761599.9996, "2027-01-01T00:00:00.000Z"},  // rounds up a second
                                  {951782400 + 86399.5, "2000-02-29T23:59:59.500Z"}})
    EXPECT_EQ(UtcTimestamp(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace freeride
