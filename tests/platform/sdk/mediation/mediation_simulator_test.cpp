/*
 * Checks the simulated ad mediation SDK by calling its static entry points against a World whose
 * time the tests advance by hand. Loading and initialising finish only after a latency, so a test
 * steps 0.4 seconds to see nothing and past that to see the result, while showing an ad takes
 * effect within the call. What happened is read from three places: subscribed callbacks, trail
 * lines and the ad display, whose Finish call plays the user's part. Network state, ad fill and
 * simulator settings outlive a World, so the fixture puts them back before and after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"
#include "platform/sdk/mediation/mediation_sdk.h"

namespace freeride {
namespace {

constexpr const char* kUnit = "0123456789abcdef";

// Records the pause notifications the game receives.
class PauseProbe : public Component {
 public:
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// The constructor body runs once world, trail and log exist, and the destructor body runs before
// they are destroyed, so the shared settings are restored while the World is still alive.
class MediationSimulatorTest : public ::testing::Test {
 protected:
  MediationSimulatorTest() {
    Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
  }
  ~MediationSimulatorTest() override {
    Device::Reset();
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
  }
  // ASSERT_TRUE in a helper ends only the helper: after a failed initialisation the calling test
  // is marked failed but runs on.
  void Initialize() {
    MediationSdk::SetSdkKey("key-for-tests");
    MediationSdk::InitializeSdk();
    world.StepSeconds(0.6);
    ASSERT_TRUE(MediationSdk::IsInitialized());
  }
  // The trail's "ad mediation FORMAT" lines since the last call, as their event words.
  std::vector<std::string> Events(const std::string& format) {
    // With format "banner", the line "ad mediation banner show" gives "show". The read position
    // then jumps to the end of the trail whatever the format, so lines of other formats passed
    // over here are not returned by a later call. Calling it and ignoring the result discards the
    // lines so far.
    std::vector<std::string> out;
    std::string prefix = "ad mediation " + format + " ";
    for (size_t i = seen_; i < trail.lines().size(); ++i)
      if (trail.lines()[i].starts_with(prefix)) out.push_back(trail.lines()[i].substr(prefix.size()));
    seen_ = trail.lines().size();
    return out;
  }
  MediationSimulator& sim() { return *MediationSimulator::Instance(); }

  World world;
  TrailCapture trail;
  LogCapture log;

 private:
  size_t seen_ = 0;
};

// Nothing resets the report count on the way, so the single report at the end also proves that the
// attempts without a key and without a network reported nothing.
TEST_F(MediationSimulatorTest, InitialisationNeedsTheKeyAndTheNetworkAndReportsAfterItsLatency) {
  int reports = 0;
  MediationSdk::Callbacks().OnSdkInitializedEvent += [&](const MediationSdkConfiguration&) { ++reports; };
  MediationSdk::InitializeSdk();  // no key
  world.StepSeconds(0.6);
  EXPECT_FALSE(MediationSdk::IsInitialized());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Mediation SDK: no SDK key was set; the SDK is not initialised"));

  MediationSdk::SetSdkKey("key-for-tests");
  Device::SetReachability(NetworkReachability::NotReachable);
  MediationSdk::InitializeSdk();
  world.StepSeconds(0.6);
  EXPECT_FALSE(MediationSdk::IsInitialized());

  Device::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  MediationSdk::InitializeSdk();
  MediationSdk::InitializeSdk();  // joins the attempt under way
  // Two steps bracket the latency: not yet up after 0.4 seconds, up after 0.6. The count of one
  // afterwards shows that the second call did not start an attempt of its own.
  world.StepSeconds(0.4);
  EXPECT_FALSE(MediationSdk::IsInitialized());
  world.StepSeconds(0.2);
  EXPECT_TRUE(MediationSdk::IsInitialized());
  EXPECT_EQ(reports, 1);
  MediationSdk::InitializeSdk();  // already up: reported again at once
  EXPECT_EQ(reports, 2);
}

TEST_F(MediationSimulatorTest, LoadsCompleteAfterTheirLatencyAndFailWithoutNetworkOrFill) {
  struct Case {
    const char* name;
    bool initialised, online, fill;
    std::string unit;
    bool loads;
  };
  // Fill is switched off in two cases: the ordinary unit then fails, while the test unit loads all
  // the same.
  for (const Case& c :
       {Case{"ok", true, true, true, kUnit, true}, Case{"no fill", true, true, false, kUnit, false},
        Case{"test unit fills", true, true, false, MediationTestUnits::Interstitial, true},
        Case{"offline", true, false, true, kUnit, false},
        Case{"not initialised", false, true, true, kUnit, false},
        Case{"no unit", true, true, true, "", false}}) {
    SCOPED_TRACE(c.name);
    // A World for each case gives the SDK a fresh start, which the case without initialisation
    // depends on.
    World w;
    if (c.initialised) {
      MediationSdk::SetSdkKey("key-for-tests");
      MediationSdk::InitializeSdk();
      w.StepSeconds(0.6);
    }
    // Fill and network are changed only after initialisation, which itself needs the network. In
    // the offline case the SDK is therefore up and it is the load that fails.
    AdFill::Set("mediation", "interstitial", c.fill);
    Device::SetReachability(c.online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable);
    int loaded = 0, failed = 0;
    auto& events = MediationSdk::Callbacks().Interstitial;
    events.OnAdLoadedEvent += [&](const std::string& unit, const MediationAdInfo& info) {
      EXPECT_EQ(unit, c.unit);
      EXPECT_EQ(info.AdFormat, "INTER");
      ++loaded;
    };
    events.OnAdLoadFailedEvent += [&](const std::string&, const MediationErrorInfo&) { ++failed; };
    // Drops the lines logged before this case's loads, so the comparison below sees this case
    // alone.
    Events("interstitial");
    MediationSdk::LoadInterstitial(c.unit);
    MediationSdk::LoadInterstitial(c.unit);  // already loading: nothing new
    w.StepSeconds(0.4);
    // Failures wait for the latency as well: neither callback may have run after 0.4 seconds,
    // whichever way the case ends.
    EXPECT_EQ(loaded + failed, 0);
    w.StepSeconds(0.2);
    EXPECT_EQ(loaded, c.loads ? 1 : 0);
    EXPECT_EQ(failed, c.loads ? 0 : 1);
    EXPECT_EQ(MediationSdk::IsInterstitialReady(c.unit), c.loads);
    // Two load calls leave a single "load" line and a single outcome, so the second call was
    // ignored.
    EXPECT_EQ(Events("interstitial"), (std::vector<std::string>{"load", c.loads ? "loaded" : "load-failed"}));
    // The next case initialises a new World before it sets its own conditions, so it must find the
    // network back.
    AdFill::Restore();
    Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
}

TEST_F(MediationSimulatorTest, AFullScreenAdPutsTheGameInTheBackgroundUntilItsOutcome) {
  struct Case {
    AdOutcome outcome;
    std::vector<std::string> events;
    bool readyAfter;
  };
  // The probe lives in the fixture's World through all three cases, which is why its record is
  // cleared before each show.
  auto* probe = world.CreateObject("Probe")->AddComponent<PauseProbe>();
  Initialize();
  // The order of the words matters: the reward comes after the payment and before the close. A
  // failed display never opens, pays nothing and leaves the ad ready.
  for (const Case& c : {Case{AdOutcome::Watched, {"show", "open", "paid", "reward", "closed"}, false},
                        Case{AdOutcome::Closed, {"show", "open", "paid", "closed"}, false},
                        Case{AdOutcome::Failed, {"show", "fail"}, true}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    MediationSdk::LoadRewardedAd(kUnit);
    world.StepSeconds(0.6);
    ASSERT_TRUE(MediationSdk::IsRewardedAdReady(kUnit));
    probe->pauses.clear();
    Events("rewarded");
    int rewards = 0, hidden = 0, failed = 0;
    auto& ev = MediationSdk::Callbacks().Rewarded;
    int t1 = ev.OnAdReceivedRewardEvent.Subscribe(
        [&](const std::string&, const MediationReward&, const MediationAdInfo&) { ++rewards; });
    int t2 = ev.OnAdHiddenEvent.Subscribe([&](const std::string&, const MediationAdInfo&) { ++hidden; });
    int t3 = ev.OnAdDisplayFailedEvent.Subscribe(
        [&](const std::string&, const MediationErrorInfo&, const MediationAdInfo&) { ++failed; });

    // No step follows the show or the finish: going to the background, returning and both pause
    // notifications happen inside those calls.
    MediationSdk::ShowRewardedAd(kUnit, "placement");
    EXPECT_TRUE(world.background());
    EXPECT_EQ(AdDisplay::Instance()->network(), "mediation");
    EXPECT_EQ(AdDisplay::Instance()->format(), "rewarded");
    EXPECT_EQ(probe->pauses, std::vector<bool>{true});
    ASSERT_TRUE(AdDisplay::Instance()->Finish(c.outcome));
    EXPECT_FALSE(world.background());
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(Events("rewarded"), c.events);
    EXPECT_EQ(rewards, c.outcome == AdOutcome::Watched ? 1 : 0);
    EXPECT_EQ(hidden, c.outcome == AdOutcome::Failed ? 0 : 1);
    EXPECT_EQ(failed, c.outcome == AdOutcome::Failed ? 1 : 0);
    EXPECT_EQ(MediationSdk::IsRewardedAdReady(kUnit), c.readyAfter);  // a shown ad is used up
    // These handlers refer to counters of this pass, while the World and its events live on. Left
    // subscribed, they would write to variables that no longer exist when the next case fires
    // them.
    ev.OnAdReceivedRewardEvent.Unsubscribe(t1);
    ev.OnAdHiddenEvent.Unsubscribe(t2);
    ev.OnAdDisplayFailedEvent.Unsubscribe(t3);
    // Only the failed case still holds a loaded ad. It is shown again and closed, after the
    // handlers are gone, so the counters stay out of it.
    if (c.readyAfter) {
      MediationSdk::ShowRewardedAd(kUnit);
      AdDisplay::Instance()->Finish(AdOutcome::Closed);
    }
  }
}

TEST_F(MediationSimulatorTest, ShowFailsAtOnceWhenNotReadyOrWhileAnotherAdCoversTheScreen) {
  Initialize();
  std::vector<int> codes;
  MediationSdk::Callbacks().Interstitial.OnAdDisplayFailedEvent +=
      [&](const std::string&, const MediationErrorInfo& e, const MediationAdInfo&) {
        codes.push_back(e.Code);
      };
  // Nothing is loaded yet, so this show gives the first code, -24.
  MediationSdk::ShowInterstitial(kUnit);
  MediationSdk::LoadInterstitial(kUnit);
  // The same unit id is loaded in two formats, and each becomes ready on its own.
  MediationSdk::LoadAppOpenAd(kUnit);
  world.StepSeconds(0.6);
  MediationSdk::ShowAppOpenAd(kUnit);
  // This interstitial is loaded, but the app-open ad covers the screen, which gives the second
  // code, -23. The refusal does not use the ad up, as the last check shows.
  MediationSdk::ShowInterstitial(kUnit);
  EXPECT_EQ(codes, (std::vector<int>{-24, -23}));
  EXPECT_EQ(AdDisplay::Instance()->format(), "app-open");
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_TRUE(MediationSdk::IsInterstitialReady(kUnit));
}

TEST_F(MediationSimulatorTest, RewardEarnedWhileOpenIsNotRepeatedWhenWatchedToTheEnd) {
  Initialize();
  MediationSdk::LoadRewardedAd(kUnit);
  world.StepSeconds(0.6);
  int rewards = 0;
  MediationSdk::Callbacks().Rewarded.OnAdReceivedRewardEvent +=
      [&](const std::string&, const MediationReward&, const MediationAdInfo&) { ++rewards; };
  EXPECT_FALSE(sim().EarnReward());  // nothing open
  MediationSdk::ShowRewardedAd(kUnit);
  // The first call grants the reward while the ad is open and the second finds it already granted.
  // Finishing as watched, which normally grants one, must then leave the count at 1.
  EXPECT_TRUE(sim().EarnReward());
  EXPECT_FALSE(sim().EarnReward());
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  EXPECT_EQ(rewards, 1);
}

TEST_F(MediationSimulatorTest, BannerAppearsWhenShownAndLoadedAndPaysOncePerLoad) {
  Initialize();
  double revenue = 0;
  MediationSdk::Callbacks().Banner.OnAdRevenuePaidEvent +=
      [&](const std::string&, const MediationAdInfo& info) { revenue += info.Revenue; };
  // This early call leaves a warning but no trail line: the first banner event read below is the
  // "load" that creating the banner starts.
  MediationSdk::ShowBanner(kUnit);  // not created: a warning
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Mediation SDK: show banner before it was created"));
  MediationSdk::CreateBanner(kUnit, BannerPosition::TopCenter);
  MediationSdk::ShowBanner(kUnit);
  EXPECT_EQ(Events("banner"), std::vector<std::string>{"load"});
  // The banner was asked for before its load ended, so "show" and "paid" follow "loaded" by
  // themselves.
  world.StepSeconds(0.6);
  EXPECT_EQ(Events("banner"), (std::vector<std::string>{"loaded", "show", "paid"}));
  // Hiding and showing again logs no second "paid", and the revenue total still equals that of one
  // impression.
  MediationSdk::HideBanner(kUnit);
  MediationSdk::ShowBanner(kUnit);
  EXPECT_EQ(Events("banner"), (std::vector<std::string>{"hide", "show"}));
  EXPECT_DOUBLE_EQ(revenue, AdNetworkSimSettings::Mediation().Revenue("banner"));

  // A medium rectangle loaded ahead appears when placed and shown; placing it again only moves it.
  MediationSdk::LoadMRec(kUnit);
  // Here the load ends first, so the rectangle appears within the show call, without another step.
  world.StepSeconds(0.6);
  MediationSdk::CreateMRec(kUnit, BannerPosition::BottomLeft);
  MediationSdk::ShowMRec(kUnit);
  MediationSdk::CreateMRec(kUnit, BannerPosition::TopRight);
  EXPECT_EQ(Events("mrec"), (std::vector<std::string>{"load", "loaded", "show", "paid"}));
  EXPECT_EQ(sim().View("mrec", kUnit)->position, BannerPosition::TopRight);
}

TEST_F(MediationSimulatorTest, WorkerModeDeliversCallbacksOffTheMainThreadInOrder) {
  // The thread is chosen before initialisation and before any callback can be due.
  AdNetworkSimSettings::Mediation().callbackThread = AdCallbackThread::Worker;
  Initialize();
  // Each handler moves the step on only from the value its predecessor left: 0 to 1, 1 to 2, 2 to
  // 3. A callback that comes too early changes nothing, so 3 is reached only in the right order.
  // Both variables are atomic because a worker thread writes them and the test thread reads them.
  std::atomic<int> step{0};
  std::atomic<bool> offMain{false};
  auto main = std::this_thread::get_id();
  auto& ev = MediationSdk::Callbacks().Interstitial;
  ev.OnAdLoadedEvent += [&](const std::string&, const MediationAdInfo&) {
    // Stored before the step moves to 1, so the test can rely on it as soon as it sees that step.
    offMain = std::this_thread::get_id() != main;
    int expected = 0;
    step.compare_exchange_strong(expected, 1);
  };
  ev.OnAdDisplayedEvent += [&](const std::string&, const MediationAdInfo&) {
    int expected = 1;
    step.compare_exchange_strong(expected, 2);
  };
  ev.OnAdHiddenEvent += [&](const std::string&, const MediationAdInfo&) {
    int expected = 2;
    step.compare_exchange_strong(expected, 3);
  };
  MediationSdk::LoadInterstitial(kUnit);
  world.StepSeconds(0.6);
  // Worker callbacks arrive in real time, not World time, so the test has to wait. Both waits
  // share this limit of 10 seconds; when it passes, the checks fail instead of the test hanging.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (step < 1 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_TRUE(offMain);
  MediationSdk::ShowInterstitial(kUnit);
  // Finish may return before the worker has delivered the callbacks, so the test waits for the
  // simulator to be idle before it reads the step.
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  while (!sim().Idle() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(step, 3);
}

}  // namespace
}  // namespace freeride
