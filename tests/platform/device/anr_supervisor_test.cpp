/*
 * Runs the watchdog against real time: the tests start it through its Java class, let the main
 * loop tick or stall, and read the errors it logs. Two threads are at work, the test's own, which
 * steps the World, and the watchdog's, which logs; they meet in SafeLog, whose mutex guards the
 * lines. The threshold has to be set before "create", or before a "start" without it, because it
 * is taken then. Stalls are real sleeps, chosen well to either side of the threshold.
 */
#include "platform/device/anr_supervisor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

using namespace std::chrono_literals;
// Seconds. Most waits below are multiples of it, so 3 * kThreshold is 0.6 s of real time.
constexpr double kThreshold = 0.2;

// Log lines collected from any thread (the watchdog logs from its own).
class SafeLog {
 public:
  SafeLog()
      : sink_(Log::AddSink([this](LogLevel level, std::string_view m) {
          // The sink runs on whichever thread logs, so a line may arrive while the test is
          // reading.
          std::lock_guard lock(mutex_);
          lines_.push_back({level, std::string(m)});
        })) {}
  // Unhooks the sink, which holds `this`, before the mutex and the lines are destroyed.
  ~SafeLog() { Log::RemoveSink(sink_); }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
      if (l.level == LogLevel::Error) out.push_back(l.message);
    return out;
  }
  // Returns a copy, so the caller can go through it without the lock while more lines come in.
  std::vector<LogCapture::Line> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<LogCapture::Line> lines_;
  int sink_;
};

class ANRSupervisorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterANRSupervisorJavaClass();
    world.SetSetting(ANRSupervisor::kThresholdSetting, kThreshold);
  }
  void TearDown() override { JavaClassRegistry::Unregister(android::ANRSupervisorClass); }

  static void CallJava(const char* method) { AndroidJavaClass("ANRSupervisor").CallStatic(method); }
  void StartWatchdog() {
    CallJava("create");
    CallJava("start");
  }
  // Frames at a steady pace for about `seconds` of real time.
  void RunFrames(double seconds) {
    // The steady clock does not jump when the system time is set, so the run keeps its length.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      world.Step();
      std::this_thread::sleep_for(10ms);
    }
  }
  static void Stall(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  World world;
  SafeLog log;
};

TEST_F(ANRSupervisorTest, ReportsEachStallOnceAndRearmsWhenTheLoopTicksAgain) {
  StartWatchdog();
  auto& supervisor = world.System<ANRSupervisor>();
  EXPECT_TRUE(supervisor.started());
  EXPECT_DOUBLE_EQ(supervisor.thresholdSeconds(), kThreshold);
  world.StepFrames(3);
  RunFrames(3 * kThreshold);  // a loop that ticks is never reported
  EXPECT_TRUE(log.Errors().empty());

  // Taken before the stall, as the report names the last frame that ticked. The one Step further
  // down makes the second report say frame + 1.
  long long frame = world.time().frameCount;
  Stall(4 * kThreshold);  // several polls past the threshold: still one report
  EXPECT_EQ(log.Errors(),
            std::vector<std::string>{
                fmt::format("ANR: the main loop has not ticked for more than 0.2 s since frame {}", frame)});

  world.Step();
  Stall(3 * kThreshold);
  EXPECT_EQ(supervisor.stallsReported(), 2);
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(log.Errors()[1],
            fmt::format("ANR: the main loop has not ticked for more than 0.2 s since frame {}", frame + 1));
}

TEST_F(ANRSupervisorTest, BackgroundTimeIsNoStall) {
  StartWatchdog();
  world.Step();
  world.SetBackground(true);
  // Twenty rounds of 0.04 s make 0.8 s, four times the threshold, all of it in the background.
  for (int i = 0; i < 20; ++i) {
    world.Step();  // the phone's clocks move on, but no frame runs
    Stall(kThreshold / 5);
  }
  EXPECT_TRUE(log.Errors().empty());

  world.SetBackground(false);  // the time away does not count against the first frame back
  // 0.1 s is under the threshold by itself, but would be far over it with the 0.8 s away added.
  // The 0.4 s that follow make 0.5 s without a tick, enough for one report.
  Stall(kThreshold / 2);
  EXPECT_TRUE(log.Errors().empty());
  Stall(2 * kThreshold);  // but a stall in the foreground does
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ANRSupervisorTest, WatchingBeginsInTheBackgroundWhenCreatedThere) {
  world.SetBackground(true);
  StartWatchdog();
  Stall(3 * kThreshold);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ANRSupervisorTest, StartsOnceAndStartAloneCreates) {
  CallJava("start");  // without create: takes the settings then
  CallJava("start");
  CallJava("create");
  CallJava("start");
  auto& supervisor = world.System<ANRSupervisor>();
  EXPECT_TRUE(supervisor.created());
  Stall(3 * kThreshold);
  // A second thread from the repeated starts would have reported the same stall again.
  EXPECT_EQ(supervisor.stallsReported(), 1);  // one thread, one report
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ANRSupervisorTest, TestTriggerBlocksTheMainThreadUntilTheStallIsReported) {
  StartWatchdog();
  world.StepFrames(2);
  auto begin = std::chrono::steady_clock::now();
  CallJava("generateANROnMainThreadTEST");
  double blocked = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_GT(blocked, kThreshold);
  EXPECT_EQ(log.Errors().size(), 1u);  // already in when the main thread comes back
  auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  // The announcement is logged before the block begins, so it comes ahead of the error.
  EXPECT_EQ(lines.front().message, "ANR test: blocking the main thread for more than 0.2 s");

  // Nothing watching: the block still lasts, and ends.
  World quiet;
  quiet.SetSetting(ANRSupervisor::kThresholdSetting, 0.05);
  begin = std::chrono::steady_clock::now();
  CallJava("generateANROnMainThreadTEST");
  // Only the lower bound is checked, since a busy machine may wake the thread late.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 50ms);
}

TEST_F(ANRSupervisorTest, TheWatchdogEndsWithItsWorld) {
  {
    World inner;
    inner.SetSetting(ANRSupervisor::kThresholdSetting, kThreshold);
    // Java calls carry no World; they reach the one made last, so this starts the inner World's
    // watchdog.
    StartWatchdog();
    EXPECT_FALSE(world.FindSystem<ANRSupervisor>());  // the inner World's, not ours
    ASSERT_TRUE(inner.FindSystem<ANRSupervisor>());
  }
  Stall(3 * kThreshold);  // a thread that outlived its World would report this
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ANRSupervisorTest, BadThresholdSettingsFallBackToTheDefault) {
  // Negative, zero, not a number, far too long (1e9 s is over 31 years) and an object: each must
  // give the default of 5 s and one warning.
  const std::vector<Json> bad{Json(-1), Json(0), Json("fast"), Json(1e9), Json::object()};
  for (const auto& value : bad) {
    World w;
    w.SetSetting(ANRSupervisor::kThresholdSetting, value);
    CallJava("create");
    EXPECT_DOUBLE_EQ(w.System<ANRSupervisor>().thresholdSeconds(), 5) << value.dump();
  }
  auto lines = log.Lines();
  // Exactly one line for each bad value, so neither the fallback nor a World's end logs anything
  // else.
  ASSERT_EQ(lines.size(), bad.size());
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].message.find("health.anrThresholdSeconds"), std::string::npos) << lines[0].message;

  World noSetting;
  CallJava("create");
  EXPECT_DOUBLE_EQ(noSetting.System<ANRSupervisor>().thresholdSeconds(),
                   ANRSupervisor::kDefaultThresholdSeconds);
  EXPECT_EQ(log.Lines().size(), bad.size());  // no setting is no complaint
}

TEST_F(ANRSupervisorTest, MethodsTakeNoArguments) {
  EXPECT_THROW(AndroidJavaClass("ANRSupervisor").CallStatic("start", 5), AndroidJavaException);
  // The call is refused before it has any effect: the exception leaves the watchdog not started.
  EXPECT_FALSE(world.System<ANRSupervisor>().started());
}

}  // namespace
}  // namespace freeride
