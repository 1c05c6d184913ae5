/*
 * Feeds RAM and heap figures to a simulated device and checks the state MemoryAdvisor derives from
 * them, whom it notifies and when, and the copy CheckMemoryState keeps. A reading is taken at
 * start or on request, through Java classes; a change goes to the subscribers first and into the
 * advisor's field afterwards. The front object takes its copy in CheckMemory() and answers from
 * that copy until the next call. Figures must be set before the reading that should see them.
 * Device and the Java class registry outlive a test's World, so the fixture resets them.
 */
#include "health/memory_advisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "health/check_memory_state.h"
#include "health/registration.h"
#include "platform/device/android_classes.h"
#include "platform/device/anr_supervisor.h"
#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

using State = MemoryAdvisor::MemoryState;
// 64 bits wide on purpose: 8000 * kMiB is 8,388,608,000, which does not fit a 32-bit int.
constexpr int64_t kMiB = 1024 * 1024;

class MemoryAdvisorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHealthComponents(*ComponentRegistry::Instance());
    Device::Reset();
  }
  // Runs also after a test that ended early, so a Java class broken by one test does not stay
  // broken for the next.
  void TearDown() override {
    RestoreJavaClasses();
    JavaClassRegistry::Unregister(android::ANRSupervisorClass);
    Device::Reset();
  }

  MemoryAdvisor* AddAdvisor(const std::string& name = "Managers") {
    return world.CreateObject(name)->AddComponent<MemoryAdvisor>();
  }
  // Available RAM in bytes; the heap in MiB, all of what the heap obtained in use.
  static void SetFigures(int64_t availBytes, int64_t heapUsedMiB, int64_t heapMaxMiB) {
    // A failed ASSERT leaves this helper and not the test that called it; the failure itself is
    // still recorded.
    ASSERT_TRUE(Device::SetAvailableMemoryBytes(availBytes));
    ASSERT_TRUE(Device::SetHeapBytes(heapUsedMiB * kMiB, heapMaxMiB * kMiB));
  }
  static void SetCritical() { SetFigures(300 * kMiB, 100, 500); }
  // 450 MiB lies between the limits of 400 and 500. The heap has 400 MiB left to grow, which must
  // not exceed the RAM available, or the state would be Critical instead.
  static void SetApproaching() { SetFigures(450 * kMiB, 100, 500); }
  static void SetOK() { SetFigures(2000 * kMiB, 100, 500); }
  // Swaps a built-in Java class for one with no members, until the test ends.
  void BreakJavaClass(const std::string& name) {
    replaced_.push_back(name);
    // The class can still be found, but a lookup of a field or method in it fails, and that is the
    // error the tests want.
    JavaClassRegistry::Register(name, JavaClass{});
  }
  void RestoreJavaClasses() {
    // Puts back just the classes named in replaced_. The names stay listed, so a test may restore,
    // break another class and leave the rest to TearDown(); restoring a class twice does no harm.
    for (auto& [name, cls] : BuiltInJavaClasses())
      if (std::find(replaced_.begin(), replaced_.end(), name) != replaced_.end())
        JavaClassRegistry::Register(name, std::move(cls));
  }

  World world;
  LogCapture log;
  std::vector<std::string> replaced_;
};

// Three rules are tested: available RAM against 400 and 500 MiB, the free share of the heap
// against 0.2 and 0.3, and heap headroom against available RAM. A value equal to a limit belongs
// to the milder state. For the last rule, 100 of 1000 MiB used leaves 900 of headroom: with 600
// MiB of RAM that is Critical although the other two rules are satisfied, with 900 it is OK.
TEST_F(MemoryAdvisorTest, ClassesAtAndAroundEveryThreshold) {
  struct Case {
    const char* what;
    int64_t availBytes, heapUsedMiB, heapMaxMiB;
    State expected;
  };
  // Heap 300 of 500 MiB: 0.4 free, 200 MiB headroom, so only RAM decides the first rows.
  const std::vector<Case> cases{
      {"RAM one byte under 400 MiB", 419'430'399, 300, 500, State::Critical},
      {"RAM exactly 400 MiB", 419'430'400, 300, 500, State::ApproachingLimit},
      {"RAM one byte under 500 MiB", 524'287'999, 300, 500, State::ApproachingLimit},
      {"RAM exactly 500 MiB", 524'288'000, 300, 500, State::OK},
      {"heap 0.15 free", 4000 * kMiB, 850, 1000, State::Critical},
      {"heap just under 0.2 free", 4000 * kMiB, 801, 1000, State::Critical},
      {"heap exactly 0.2 free", 4000 * kMiB, 800, 1000, State::ApproachingLimit},
      {"heap 0.25 free", 4000 * kMiB, 750, 1000, State::ApproachingLimit},
      {"heap just under 0.3 free", 4000 * kMiB, 701, 1000, State::ApproachingLimit},
      {"heap exactly 0.3 free", 4000 * kMiB, 700, 1000, State::OK},
      {"headroom above available RAM", 600 * kMiB, 100, 1000, State::Critical},
      {"headroom equal to available RAM", 900 * kMiB, 100, 1000, State::OK},
      {"a critical heap wins over plenty of RAM", 8000 * kMiB, 900, 1000, State::Critical},
  };
  auto* advisor = AddAdvisor();
  for (const auto& c : cases) {
    SetFigures(c.availBytes, c.heapUsedMiB, c.heapMaxMiB);
    EXPECT_EQ(advisor->GetMemoryState(true), c.expected) << c.what;
    EXPECT_EQ(advisor->memoryState, c.expected) << c.what;
  }
  EXPECT_EQ(advisor->GetMemoryState(false), State::Critical);  // the last row, not measured again

  SetFigures(419'430'399, 300, 500);
  advisor->CalculateMemoryState();
  EXPECT_EQ(advisor->_sdkVer, 33);
  EXPECT_EQ(advisor->_avlRam, 419'430'399);
  EXPECT_EQ(advisor->_avlRamMb, 399);  // whole MiB, truncated
  EXPECT_EQ(advisor->_maxHeap, 500 * kMiB);
  EXPECT_EQ(advisor->_usedMemory, 300 * kMiB);
  // (500 - 300) / 500. This figure and the RAM one below are fractions from 0 to 1, whatever their
  // names say.
  EXPECT_DOUBLE_EQ(advisor->_availableHeapPercentage, 0.4);
  EXPECT_EQ(advisor->_maxRam, Device::Ram().totalBytes);
  EXPECT_EQ(advisor->_usedRamInBytes, advisor->_maxRam - advisor->_avlRam);
  EXPECT_DOUBLE_EQ(advisor->_availableRamInPercentage, 419'430'399.0 / static_cast<double>(advisor->_maxRam));
}

TEST_F(MemoryAdvisorTest, NotifiesOnEveryChangeBeforeTheFieldChanges) {
  // The third value is read inside the callback. Because the field is set after the subscribers
  // are called, it holds the old state, and in each expected row it equals the first value of the
  // row before.
  std::vector<std::tuple<State, int64_t, State>> heard;  // new state, RAM, memoryState at the time
  // Subscribing needs no advisor, so the first reading at start is heard too. The callback looks
  // up Instance() when it runs, by which time there is one.
  int sub = MemoryAdvisor::AddOnMemoryStateChanged(
      [&](State s, int64_t avl) { heard.emplace_back(s, avl, MemoryAdvisor::Instance()->memoryState); });
  SetCritical();
  auto* advisor = AddAdvisor();
  world.Step();                     // the first reading, at start
  advisor->CalculateMemoryState();  // same figures: no second notification
  SetApproaching();
  // Loading the remote configuration takes a new reading as well, so it can raise a change.
  advisor->OnRemoteConfigLoad();
  SetOK();
  advisor->GetMemoryState(true);
  advisor->GetMemoryState(true);
  SetCritical();
  advisor->CalculateMemoryState();
  const std::vector<std::tuple<State, int64_t, State>> expected{
      {State::Critical, 300 * kMiB, State::OK},
      {State::ApproachingLimit, 450 * kMiB, State::Critical},
      {State::OK, 2000 * kMiB, State::ApproachingLimit},
      {State::Critical, 300 * kMiB, State::OK},
  };
  EXPECT_EQ(heard, expected);

  // The first removal finds the subscription and the second does not, which the return value
  // tells.
  EXPECT_TRUE(MemoryAdvisor::RemoveOnMemoryStateChanged(sub));
  EXPECT_FALSE(MemoryAdvisor::RemoveOnMemoryStateChanged(sub));
  SetOK();
  advisor->CalculateMemoryState();
  EXPECT_EQ(heard.size(), expected.size());
  EXPECT_EQ(advisor->memoryState, State::OK);  // stored without anyone listening

  // A subscriber may unsubscribe itself, or another, while it is being called.
  int calls = 0, self = 0, other = 0;
  // Both ids are captured by reference, since each is known only after its subscription returns.
  // The first callback removes itself and the other, and the other must then be skipped even in
  // the round already under way, so one call is counted over two changes.
  self = MemoryAdvisor::AddOnMemoryStateChanged([&](State, int64_t) {
    ++calls;
    MemoryAdvisor::RemoveOnMemoryStateChanged(self);
    MemoryAdvisor::RemoveOnMemoryStateChanged(other);
  });
  other = MemoryAdvisor::AddOnMemoryStateChanged([&](State, int64_t) { ++calls; });
  SetCritical();
  advisor->CalculateMemoryState();
  SetOK();
  advisor->CalculateMemoryState();
  EXPECT_EQ(calls, 1);
}

TEST_F(MemoryAdvisorTest, UnsupportedSdkLevelsReadAsOkWithoutSettingUp) {
  for (int level : {21, 34}) {
    Device::SetSdkLevel(level);
    SetCritical();
    // In the second round an advisor already exists, so this one is marked for destruction. No
    // Step() runs in this test, so it can still be called.
    auto* advisor = AddAdvisor("Advisor" + std::to_string(level));
    std::vector<std::pair<State, int64_t>> heard;
    int subscription =
        MemoryAdvisor::AddOnMemoryStateChanged([&](State s, int64_t avl) { heard.emplace_back(s, avl); });

    // Set by hand so that the fall back to OK is a change and raises once. The second calculation
    // finds OK already there and stays silent.
    advisor->memoryState = State::Critical;  // as a reading before would have left it
    advisor->CalculateMemoryState();
    advisor->CalculateMemoryState();
    // The RAM figure is -1 because nothing was measured. The critical figures set above must have
    // no effect.
    EXPECT_EQ(heard, (std::vector<std::pair<State, int64_t>>{{State::OK, -1}})) << level;
    EXPECT_EQ(advisor->memoryState, State::OK) << level;
    EXPECT_EQ(advisor->_sdkVer, level);
    EXPECT_FALSE(advisor->memoryInfo);
    EXPECT_FALSE(advisor->clsRuntime.has_value());
    EXPECT_FALSE(advisor->objRuntime);
    EXPECT_FALSE(advisor->systemService);

    // The level is read again on every call until set-up has been done.
    Device::SetSdkLevel(22);
    // Level 22 is supported, so the same call now sets up the Java side and reads the critical
    // figures set at the top of the round.
    EXPECT_EQ(advisor->GetMemoryState(true), State::Critical) << level;
    EXPECT_TRUE(advisor->memoryInfo);
    EXPECT_EQ(advisor->_sdkVer, 22);
    MemoryAdvisor::RemoveOnMemoryStateChanged(subscription);  // `heard` ends with this round
  }
  // An empty list matches no level.
  MemoryAdvisor::Instance()->_advisorSDKs.clear();
  EXPECT_FALSE(MemoryAdvisor::Instance()->isSDKMatched(33));
}

TEST_F(MemoryAdvisorTest, JavaFailuresReachTheCallerAndLeaveTheStateAlone) {
  // At start: the error ends the first reading, the game goes on, and the next request sets up.
  BreakJavaClass(android::UnityPlayer);
  SetCritical();
  auto* advisor = AddAdvisor();
  auto* front = advisor->gameObject()->AddComponent<CheckMemoryState>();
  front->memoryAdvisor = advisor;
  // The advisor's first reading fails in this step. The exception ends up in the log and does not
  // come out of Step().
  world.Step();
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "AndroidJavaException: java.lang.NoSuchFieldError: no static field 'currentActivity' in "
                   "class com.unity3d.player.UnityPlayer"));
  EXPECT_FALSE(advisor->memoryInfo);
  // Set-up was not completed, so this request tries it again and fails in the same way. This time
  // the caller gets the exception, and the front's copy is not touched.
  EXPECT_THROW(front->CheckMemory(), AndroidJavaException);
  EXPECT_EQ(front->_memorystate, State::OK);

  RestoreJavaClasses();
  front->CheckMemory();
  EXPECT_EQ(front->_memorystate, State::Critical);

  // Later: a measuring call fails; both states stay as they were.
  BreakJavaClass(android::Runtime);
  // The figures now say OK, so a reading that got through would change both states. Finding them
  // still Critical shows that nothing was stored.
  SetOK();
  try {
    front->CheckMemory();
    ADD_FAILURE() << "no exception";
  } catch (const AndroidJavaException& e) {
    EXPECT_NE(std::string(e.what()).find("maxMemory"), std::string::npos) << e.what();
  }
  EXPECT_EQ(advisor->memoryState, State::Critical);
  EXPECT_EQ(front->_memorystate, State::Critical);
  EXPECT_FALSE(front->IsEnoughMemory());
}

TEST_F(MemoryAdvisorTest, OneSurvivingAdvisorAndAFrontThatKeepsACopy) {
  std::atomic<int> heard{0};
  MemoryAdvisor::AddOnMemoryStateChanged([&](State, int64_t) { ++heard; });
  SetCritical();
  auto* first = AddAdvisor("First");
  GameObject* second = world.CreateObject("Second");
  second->AddComponent<MemoryAdvisor>();
  // The duplicate asks for its own destruction as soon as it is added, but its object stays until
  // the step.
  EXPECT_TRUE(second->destroyRequested());
  world.Step();
  EXPECT_EQ(world.Find("Second"), nullptr);
  EXPECT_EQ(MemoryAdvisor::Instance(), first);
  EXPECT_EQ(heard, 1);  // the copy on its way out took no reading
  EXPECT_EQ(first->memoryState, State::Critical);

  auto* front = world.CreateObject("Front")->AddComponent<CheckMemoryState>();
  auto* spare = world.CreateObject("Spare")->AddComponent<CheckMemoryState>();
  front->memoryAdvisor = first;
  EXPECT_EQ(CheckMemoryState::Instance(), front);
  // The copy starts out as OK, so the front reports enough memory until its first CheckMemory(),
  // although the advisor is already Critical.
  EXPECT_TRUE(front->IsEnoughMemory());  // nothing copied yet
  front->CheckMemory();
  EXPECT_FALSE(front->IsEnoughMemory());
  SetOK();
  EXPECT_FALSE(front->IsEnoughMemory());  // reads the copy, does not measure
  front->CheckMemory();
  EXPECT_EQ(front->_memorystate, State::OK);

  // All three survive a scene load; the spare never takes over.
  world.LoadSceneFromJson("Next", R"({"objects": [{"name": "Fresh"}]})", "Next.json");
  EXPECT_EQ(MemoryAdvisor::Instance(), first);
  EXPECT_EQ(CheckMemoryState::Instance(), front);
  EXPECT_EQ(world.Find("Spare")->GetComponent<CheckMemoryState>(), spare);
  // Switches the spare back on while the front is inactive, the moment when it could most easily
  // take over. Instance() must still be the front.
  spare->gameObject()->SetActive(false);
  front->gameObject()->SetActive(false);
  spare->gameObject()->SetActive(true);
  EXPECT_EQ(CheckMemoryState::Instance(), front);

  try {
    // The spare was never given an advisor. The message names the object, so the one with the
    // missing reference can be found in a scene.
    spare->CheckMemory();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "CheckMemoryState on 'Spare' has no memoryAdvisor");
  }

  // A newly built World becomes the current one and starts with no instances. The objects of the
  // old World still exist, which is why `first` can be called below.
  World restarted;
  EXPECT_FALSE(MemoryAdvisor::Instance());
  EXPECT_FALSE(CheckMemoryState::Instance());
  const int before = heard;
  SetCritical();
  first->CalculateMemoryState();
  EXPECT_EQ(heard, before);  // the subscribers stayed with the other World
}

TEST_F(MemoryAdvisorTest, SubscribingFromManyThreadsLosesNothing) {
  constexpr int kThreads = 8, kEach = 200;
  std::atomic<int> calls{0};
  auto* advisor = AddAdvisor();
  // One list for each thread, so the threads share no vector and need no lock of their own. The
  // main thread reads the lists after the joins.
  std::vector<std::vector<int>> subs(kThreads);

  // Runs `work` on every thread while the main thread keeps changing the state, and so raising.
  auto whileRaising = [&](auto work) {
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.push_back(World::StartThread([&, t] {
        work(t);
        ++finished;
      }));
    // Alternates between two states so that each pass is a change and calls the subscribers.
    // Repeating one state would raise nothing, and the threads would have nothing to race with.
    for (bool critical = true; finished < kThreads; critical = !critical) {
      critical ? SetCritical() : SetOK();
      advisor->CalculateMemoryState();
    }
    for (auto& th : threads) th.join();
    // Ends in OK, so that the next SetCritical() is a change and raises exactly once.
    SetOK();
    advisor->CalculateMemoryState();
  };

  whileRaising([&](int t) {
    for (int i = 0; i < kEach; ++i)
      subs[t].push_back(MemoryAdvisor::AddOnMemoryStateChanged([&](State, int64_t) { ++calls; }));
  });
  // How many calls came during the race depends on timing, so counting starts again. One change
  // must then reach all 8 * 200 = 1600 subscribers.
  calls = 0;
  SetCritical();
  advisor->CalculateMemoryState();
  EXPECT_EQ(calls, kThreads * kEach);

  std::atomic<int> removed{0};
  whileRaising([&](int t) {
    // Each successful removal adds 1. A total of 1600 means that each id was found exactly once
    // while callbacks were running.
    for (int s : subs[t]) removed += MemoryAdvisor::RemoveOnMemoryStateChanged(s);
  });
  EXPECT_EQ(removed, kThreads * kEach);
  calls = 0;
  SetCritical();
  advisor->CalculateMemoryState();
  EXPECT_EQ(calls, 0);
}

TEST_F(MemoryAdvisorTest, AuthoredOnThePersistentManagers) {
  JavaClassRegistry::Unregister(android::ANRSupervisorClass);  // this test is about the memory pair
  SetApproaching();
  // The reference is written as the name of an object, here the one that holds both components,
  // and is resolved to its MemoryAdvisor.
  world.LoadSceneFromJson("Splash", R"({"objects": [{"name": "Managers", "components": [
      {"type": "MemoryAdvisor"},
      {"type": "CheckMemoryState", "memoryAdvisor": "Managers"}]}]})",
                          "Splash.json");
  world.Step();
  ASSERT_TRUE(CheckMemoryState::Instance());
  ASSERT_TRUE(MemoryAdvisor::Instance());
  EXPECT_EQ(CheckMemoryState::Instance()->memoryAdvisor.get(), MemoryAdvisor::Instance());
  EXPECT_EQ(MemoryAdvisor::Instance()->memoryState, State::ApproachingLimit);  // read at start
  EXPECT_EQ(CheckMemoryState::Instance()->gameObject()->scene(), 0);           // survives scene loads
  SetCritical();
  // Called by name through the registry, so this also fails if CheckMemory has not been
  // registered.
  ASSERT_TRUE(ComponentRegistry::Call(*CheckMemoryState::Instance(), "CheckMemory", {}));
  EXPECT_EQ(CheckMemoryState::Instance()->_memorystate, State::Critical);
}

}  // namespace
}  // namespace freeride
