/*
 * Checks that PreemptANRs gets the ANR supervisor running and that a blocked main thread ends up
 * as an error line. The fixture lowers the threshold to 0.2 s before a test creates the component,
 * and a log sink gathers the errors both tests compare. The second test takes the Java class away
 * first and expects logged errors instead of a supervisor.
 */
#include "health/preempt_anrs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "health/registration.h"
#include "platform/device/anr_supervisor.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

// Error lines from any thread: the watchdog reports from its own.
class ErrorLines {
 public:
  ErrorLines()
      : sink_(Log::AddSink([this](LogLevel level, std::string_view m) {
          std::lock_guard lock(mutex_);
          if (level == LogLevel::Error) lines_.emplace_back(m);
        })) {}
  // The sink's lambda holds `this`, so it has to go before the members it writes to are destroyed.
  ~ErrorLines() { Log::RemoveSink(sink_); }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  // Declared last: the initialiser registers the sink, which may be called at once and needs
  // mutex_ and lines_ already built.
  int sink_;
};

class PreemptANRsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHealthComponents(*ComponentRegistry::Instance());
    world.SetSetting("health.anrThresholdSeconds", 0.2);
  }
  void TearDown() override { JavaClassRegistry::Unregister(android::ANRSupervisorClass); }
  World world;
  ErrorLines errors;
};

TEST_F(PreemptANRsTest, StartsTheWatchdogWhichCatchesTheTestStall) {
  world.LoadSceneFromJson("Splash",
                          R"({"objects": [{"name": "Managers", "components": [{"type": "PreemptANRs"}]}]})",
                          "Splash.json");
  world.StepFrames(2);
  auto* preempt = world.Find("Managers")->GetComponent<PreemptANRs>();
  ASSERT_NE(preempt, nullptr);
  EXPECT_EQ(preempt->gameObject()->scene(), 0);  // survives scene loads
  auto* supervisor = world.FindSystem<ANRSupervisor>();
  ASSERT_NE(supervisor, nullptr);
  EXPECT_TRUE(supervisor->started());
  EXPECT_DOUBLE_EQ(supervisor->thresholdSeconds(), 0.2);
  EXPECT_TRUE(errors.get().empty());

  // As the test button would: the main thread blocks past the threshold and the watchdog says so.
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(ComponentRegistry::Call(*preempt, "OnTestButtonClicked", {}));
  EXPECT_GT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(200));
  // Exactly one line for one stall. The 0.2 comes from the fixture's setting and frame 2 from
  // StepFrames(2) above.
  EXPECT_EQ(errors.get(),
            std::vector<std::string>{"ANR: the main loop has not ticked for more than 0.2 s since frame 2"});
  world.Step();  // and the game goes on
}

TEST_F(PreemptANRsTest, AMissingWatchdogClassIsAnErrorNotACrash) {
  JavaClassRegistry::Unregister(android::ANRSupervisorClass);
  auto* preempt = world.CreateObject("Managers")->AddComponent<PreemptANRs>();
  world.Step();
  preempt->OnTestButtonClicked();
  const std::string error = "AndroidJavaException: java.lang.ClassNotFoundException: ANRSupervisor";
  // The same error twice: once from bringing the component up, once from the direct click.
  EXPECT_EQ(errors.get(), (std::vector<std::string>{error, error}));
  EXPECT_EQ(world.FindSystem<ANRSupervisor>(), nullptr);
}

}  // namespace
}  // namespace freeride
