/*
 * Tests a wrapper around an analytics service together with the helpers that send an event to both
 * that service and a design event service. Adding a wrapper and stepping the world starts a
 * dependency check; once it succeeds, events reach the service, and until then they are dropped. A
 * simulator takes the place of the real service, with settings that delay or fail the check. Tests
 * compare what was sent, read from the trail, with what was echoed to the log, since an event may
 * be echoed without being sent.
 */
#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_service.h"
#include "platform/sdk/analytics/analytics_test_support.h"
#include "platform/sdk/analytics/design_event_service.h"
#include "services/analytics_events.h"
#include "services/analytics_registration.h"
#include "services/firebase_analytics.h"

namespace freeride {
namespace {

constexpr auto kOnline = NetworkReachability::ReachableViaLocalAreaNetwork;

// Simulator settings and device state live outside the World, so they are reset on both sides of a
// test to keep one test's failures or reachability from leaking into the next.
class FirebaseAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnalyticsComponents(*ComponentRegistry::Instance());
    AnalyticsSimSettings::Restore();
    Device::SetReachability(kOnline);
  }
  void TearDown() override {
    Device::Reset();
    AnalyticsSimSettings::Restore();
  }
  // A wrapper on its own root object; it starts with the next frame.
  FirebaseAnalytics* AddWrapper(const std::string& name = "Analytics") {
    return world.CreateObject(name)->AddComponent<FirebaseAnalytics>();
  }
  // Keeps just the trail lines of the two services, in the order they were sent, so tests can
  // compare whole lists and catch extra or reordered events.
  std::vector<std::string> Services() const {
    std::vector<std::string> out;
    for (auto& l : trail.lines())
      if (l.starts_with("analytics ") || l.starts_with("design ")) out.push_back(l);
    return out;
  }

  World world;
  TrailCapture trail;
  LogCapture log;
};

TEST_F(FirebaseAnalyticsTest, ReadyAfterTheFirstFrameWithCollectionOnAndALogLine) {
  auto* wrapper = AddWrapper();
  // Collection is switched off first, so finding it on at the end shows that the initialization
  // turned it on.
  Analytics::SetAnalyticsCollectionEnabled(false);
  world.Step();  // Start runs the check; it completes on its worker as the frame ends
  EXPECT_EQ(FirebaseAnalytics::Instance(), wrapper);
  EXPECT_TRUE(FirebaseAnalytics::isReady());
  EXPECT_TRUE(FirebaseAnalytics::isInitialized());
  EXPECT_FALSE(FirebaseAnalytics::resolutionFailed());
  // The flags are already set at the end of the first frame, while the message takes one more
  // frame to appear.
  EXPECT_FALSE(log.ContainsText("initialized"));  // the log line waits for the main thread

  world.Step();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Firebase Analytics initialized"));
  EXPECT_TRUE(world.System<AnalyticsSimulator>().collectionEnabled());
}

// A check that reports a bad status and one that throws end in the same flags, but only the first
// is logged. In both cases the wrapper stays registered as the instance and events are dropped.
TEST_F(FirebaseAnalyticsTest, FailedOrUnstartableChecksMarkResolutionFailed) {
  struct Case {
    AnalyticsSimSettings settings;
    const char* message;  // logged a frame after the check completed; null for none
  };
  for (auto& c : std::vector<Case>{
           {{.checkStatus = DependencyStatus::UnavailableMissing},
            "Could not resolve all Firebase dependencies: UnavailableMissing"},
           {{.checkThrows = true}, nullptr},
       }) {
    log.Clear();
    *AnalyticsSimSettings::Instance() = c.settings;
    // Each case gets its own World, so flags and events from the case before do not carry over.
    World w;
    w.CreateObject("A")->AddComponent<FirebaseAnalytics>();
    w.StepFrames(2);
    EXPECT_TRUE(FirebaseAnalytics::resolutionFailed());
    EXPECT_FALSE(FirebaseAnalytics::isReady());
    EXPECT_FALSE(FirebaseAnalytics::isInitialized());
    EXPECT_TRUE(FirebaseAnalytics::Instance());
    if (c.message) {
      EXPECT_TRUE(log.Contains(LogLevel::Info, c.message));
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    FirebaseAnalytics::Event("dropped");
    EXPECT_EQ(w.System<AnalyticsSimulator>().events().size(), 0u);
  }
}

TEST_F(FirebaseAnalyticsTest, OfflineAtLaunchSendsDesignEventsOnlyForGood) {
  Device::SetReachability(NetworkReachability::NotReachable);
  AddWrapper();
  world.Step();
  // Offline at start, no check is even begun, so resolutionFailed stays false as well: not trying
  // differs from failing.
  EXPECT_EQ(world.System<AnalyticsSimulator>().pendingChecks(), 0u);
  Device::SetReachability(kOnline);  // no retry once the network is back
  world.StepFrames(3);

  AnalyticsEvents::SendPair(AnalyticsEvents::SelectedCar(0));
  EXPECT_EQ(Services(), std::vector<std::string>{"design selected_car_1"});
  // The wrapper is alive, so Event is called and echoes the name although nothing goes to the
  // service.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics Event: selected_car_1"));
  EXPECT_FALSE(FirebaseAnalytics::isReady());
  EXPECT_FALSE(FirebaseAnalytics::resolutionFailed());
}

TEST_F(FirebaseAnalyticsTest, EventPairWithAndWithoutALiveWrapper) {
  // No wrapper: the design event alone, and no echo since Event is never called.
  AnalyticsEvents::SendPair("selected_tyre_1");
  AnalyticsEvents::SendPairWithParameter("menu_btn_clicked");
  EXPECT_EQ(Services(), (std::vector<std::string>{"design selected_tyre_1", "design menu_btn_clicked"}));
  EXPECT_FALSE(log.ContainsText("Analytics Event:"));

  auto* wrapper = AddWrapper();
  world.Step();
  trail.Clear();
  AnalyticsEvents::SendPair("selected_tyre_1");
  AnalyticsEvents::SendPairWithParameter("menu_btn_clicked");
  EXPECT_EQ(Services(),
            (std::vector<std::string>{"analytics selected_tyre_1", "design selected_tyre_1",
                                      "analytics menu_btn_clicked menu_btn_clicked=menu_btn_clicked",
                                      "design menu_btn_clicked"}));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics Event: menu_btn_clicked"));

  // Ready, but the wrapper is gone: the flags alone do not send.
  Destroy(wrapper->gameObject());
  // The destruction has to take effect before the next send. The trail and log are then cleared so
  // that the checks below see nothing from the live wrapper.
  world.Step();
  trail.Clear();
  log.Clear();
  AnalyticsEvents::SendPair("selected_mode_2");
  EXPECT_EQ(Services(), std::vector<std::string>{"design selected_mode_2"});
  FirebaseAnalytics::Event("direct");  // the echo still shows; the service sees nothing
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics Event: direct"));
  EXPECT_EQ(Services(), std::vector<std::string>{"design selected_mode_2"});
}

TEST_F(FirebaseAnalyticsTest, EventsBeforeTheCheckCompletesAreDroppedNotQueued) {
  // One extra frame keeps the check pending after the first step, which opens a window for sending
  // events too early.
  AnalyticsSimSettings::Instance()->checkExtraFrames = 1;
  AddWrapper();
  world.Step();
  FirebaseAnalytics::Event("early");
  FirebaseAnalytics::EventDelay("early_direct");
  world.Step();  // the check completes at the end of this frame
  FirebaseAnalytics::Event("on_time", "p", "v");
  FirebaseAnalytics::EventDelay("direct");
  // Neither early event turns up later, which shows that they were not queued. Event and
  // EventDelay behave alike here: both drop before the check completes and both send after it.
  EXPECT_EQ(Services(), (std::vector<std::string>{"analytics on_time p=v", "analytics direct"}));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics Event: early"));
}

// A throw from the service must not escape to the caller or stop the rest of the pair: the echo
// and the design event still go out.
TEST_F(FirebaseAnalyticsTest, ServiceFailureWhileLoggingIsLoggedAndSwallowed) {
  AddWrapper();
  world.Step();
  AnalyticsSimSettings::Instance()->logEventThrows = true;
  AnalyticsEvents::SendPairWithParameter("restart_btn_clicked");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to log event"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics Event: restart_btn_clicked"));
  EXPECT_EQ(Services(), std::vector<std::string>{"design restart_btn_clicked"});
}

TEST_F(FirebaseAnalyticsTest, SecondWrapperKeepsTheFirstAndChecksAgain) {
  auto* first = AddWrapper("First");
  world.Step();
  world.LoadSceneFromJson(
      "Next", R"({"objects": [{"name": "Second", "components": [{"type": "FirebaseAnalytics"}]}]})",
      "Next.json");
  EXPECT_EQ(FirebaseAnalytics::Instance(), first);  // survived the scene load
  world.Step();
  EXPECT_EQ(FirebaseAnalytics::Instance(), first);
  // This frame brings the first wrapper's message and starts the second one's check, whose message
  // follows a frame later. Hence one line now and two after the next step.
  EXPECT_EQ(log.Count(LogLevel::Info), 1u);
  world.Step();
  EXPECT_EQ(log.Count(LogLevel::Info), 2u);  // the second check reported too
  EXPECT_TRUE(FirebaseAnalytics::isReady());

  // A second check that fails leaves the earlier success standing.
  AnalyticsSimSettings::Instance()->checkStatus = DependencyStatus::UnavailableOther;
  FirebaseAnalytics::InitializedFirebase();
  world.Step();
  EXPECT_TRUE(FirebaseAnalytics::isReady());
  // The flags are independent: a later failure sets resolutionFailed without clearing isReady, so
  // both can be true at once.
  EXPECT_TRUE(FirebaseAnalytics::resolutionFailed());
}

TEST_F(FirebaseAnalyticsTest, ANewWorldHasNoWrapperAndNoFlags) {
  AddWrapper();
  world.Step();
  ASSERT_TRUE(FirebaseAnalytics::isReady());
  // Constructing a World is enough to clear the instance and the flags, even while the earlier one
  // still exists.
  World restarted;
  EXPECT_FALSE(FirebaseAnalytics::Instance());
  EXPECT_FALSE(FirebaseAnalytics::isReady());
  EXPECT_FALSE(FirebaseAnalytics::isInitialized());
  EXPECT_FALSE(FirebaseAnalytics::resolutionFailed());
}

// Indexed names add one to the zero-based index, so VehicleUnlock(2, ...) gives vehicle_3.
// SelectedItem is different: its number goes in unchanged, and 2 stays 2.
TEST(AnalyticsEventNames, CatalogueIsOneBased) {
  using namespace AnalyticsEvents;
  std::vector<std::pair<std::string, std::string>> cases = {
      {SelectedCar(0), "selected_car_1"},
      {VehicleUnlock(2, UnlockRewarded), "vehicle_3_unlock_rewarded"},
      {SelectedTyre(0), "selected_tyre_1"},
      {TyreUnlock(9, UnlockRewarded), "tyre_10_unlock_rewarded"},
      {SelectedMode(1), "selected_mode_2"},
      {ModeUnlock(1, UnlockRewarded), "mode_2_unlock_rewarded"},
      {SelectedClothing("Cap"), "selected_btn_Cap"},
      {ClothingUnlock("Shorts"), "unlock_btn_Shorts_rewarded"},
      {SelectedItem("Jeanz", 2), "selected item: Jeanz_2"},
      {SelectedItem("None", 0), "selected item: None_0"},
      {InterstitialShownOn("menu_play_btn"), "interstitial_shown_on_menu_play_btn"},
  };
  for (auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace freeride
