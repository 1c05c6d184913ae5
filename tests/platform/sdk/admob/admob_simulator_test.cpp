/*
 * Drives the simulated AdMob SDK through initialising, loading, showing and destroying ads, and
 * checks both the callbacks and the lines left on the trail. Time is the World's: a request is
 * answered between 0.4 and 0.6 simulated seconds after it is made, so tests step the world rather
 * than wait. Showing an ad opens the shared AdDisplay and puts the world in the background until
 * Finish is called with an outcome. Connectivity, fill and network settings are static, so the
 * fixture resets them around each test.
 */
#include "platform/sdk/admob/admob_simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"

namespace freeride::admob {
namespace {

// Not a sample unit, so the fill setting decides whether it loads.
constexpr const char* kUnit = "ca-app-pub-2222222222222222/3000000001";

class AdmobSimulatorTest : public ::testing::Test {
 protected:
  AdmobSimulatorTest() {
    Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
  }
  // The body runs before the members are destroyed, so the world still exists while the settings
  // are put back.
  ~AdmobSimulatorTest() override {
    Device::Reset();
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
  }
  // Loads an ad and returns it, or null if the load failed. The callback writes to a local by
  // reference, so it must have run by the end of the step; with callbacks on a worker thread it
  // could come too late.
  template <class Ad>
  std::shared_ptr<Ad> LoadNow(const std::string& unit = kUnit) {
    std::shared_ptr<Ad> out;
    Ad::Load(unit, AdRequest{}, [&](std::shared_ptr<Ad> ad, std::optional<LoadAdError>) { out = ad; });
    world.StepSeconds(0.6);
    return out;
  }
  // Returns what the trail gained for one format since the last call, without the prefix. Lines of
  // other formats are passed over for good, because the mark moves to the end of the trail. The
  // space that ends the prefix keeps "rewarded" from matching "rewarded-interstitial".
  std::vector<std::string> Events(const std::string& format) {
    std::vector<std::string> out;
    std::string prefix = "ad admob " + format + " ";
    for (size_t i = seen_; i < trail.lines().size(); ++i)
      if (trail.lines()[i].starts_with(prefix)) out.push_back(trail.lines()[i].substr(prefix.size()));
    seen_ = trail.lines().size();
    return out;
  }

  World world;
  TrailCapture trail;
  LogCapture log;

 private:
  // Index of the first trail line that Events has not yet looked at.
  size_t seen_ = 0;
};

TEST_F(AdmobSimulatorTest, InitialisationAnswersEveryCallerOnce) {
  int first = 0, second = 0, late = 0;
  MobileAds::Initialize([&](const InitializationStatus&) { ++first; });
  // Asked while the first call is still waiting; both are answered, neither replaces the other.
  MobileAds::Initialize([&](const InitializationStatus&) { ++second; });
  world.StepSeconds(0.4);
  EXPECT_EQ(first + second, 0);
  world.StepSeconds(0.2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  MobileAds::Initialize([&](const InitializationStatus&) { ++late; });
  // Once initialisation is done a new caller needs only one frame, not the whole delay.
  world.Step();
  EXPECT_EQ(late, 1);
  world.StepSeconds(1);
  // Another second brings no repeated answers.
  EXPECT_EQ(first + second + late, 3);
}

TEST_F(AdmobSimulatorTest, LoadsFailWithoutNetworkOrFillAndSampleUnitsAlwaysFill) {
  struct Case {
    const char* name;
    bool online, fill;
    std::string unit;
    int error;  // 0: loads
  };
  // Each failure has its own code: no fill gives 3 while online, and being offline gives 2 even
  // though fill is on. The sample unit loads with fill off.
  for (const Case& c : {Case{"ok", true, true, kUnit, 0}, Case{"no fill", true, false, kUnit, 3},
                        Case{"sample unit", true, false, kSampleRewardedInterstitialUnit, 0},
                        Case{"offline", false, true, kUnit, 2}, Case{"no unit", true, true, "", 1}}) {
    SCOPED_TRACE(c.name);
    Device::SetReachability(c.online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable);
    AdFill::Set("admob", "rewarded-interstitial", c.fill);
    std::shared_ptr<RewardedInterstitialAd> loaded;
    std::optional<LoadAdError> error;
    int calls = 0;
    // Called only to skip the lines of earlier cases, so the check below sees this load alone.
    Events("rewarded-interstitial");
    RewardedInterstitialAd::Load(
        c.unit, AdRequest{{"kw"}, {}},
        [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> e) {
          ++calls;
          loaded = ad;
          error = e;
        });
    world.StepSeconds(0.4);
    EXPECT_EQ(calls, 0);
    world.StepSeconds(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loaded != nullptr, c.error == 0);
    EXPECT_EQ(error ? error->Code : 0, c.error);
    EXPECT_TRUE(!loaded || loaded->CanShowAd());
    EXPECT_EQ(Events("rewarded-interstitial"),
              (std::vector<std::string>{"load", c.error ? "load-failed" : "loaded"}));
    EXPECT_EQ(AdmobSimulator::Instance()->lastRequest("rewarded-interstitial")->Keywords,
              std::vector<std::string>{"kw"});
    AdFill::Restore();
  }
}

TEST_F(AdmobSimulatorTest, ShowingRaisesTheLifecycleEventsOfItsOutcomeAndUsesTheAdUp) {
  for (AdOutcome outcome : {AdOutcome::Watched, AdOutcome::Closed, AdOutcome::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    // Each outcome needs a fresh ad, since a shown one is used up.
    auto ad = LoadNow<RewardedAd>();
    ASSERT_TRUE(ad);
    std::vector<std::string> events;
    ad->OnAdFullScreenContentOpened += [&] { events.push_back("opened"); };
    ad->OnAdImpressionRecorded += [&] { events.push_back("impression"); };
    ad->OnAdPaid +=
        [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.Value) + v.CurrencyCode); };
    ad->OnAdFullScreenContentClosed += [&] { events.push_back("closed"); };
    ad->OnAdFullScreenContentFailed += [&](const AdError&) { events.push_back("failed"); };
    // Drops the load lines, so the trail check starts at "show".
    Events("rewarded");
    ad->Show([&](const Reward& r) { events.push_back("reward " + r.Type); });
    // The ad is spent from the moment Show is called, not from when it closes.
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_TRUE(world.background());
    AdDisplay::Instance()->Finish(outcome);
    EXPECT_FALSE(world.background());
    switch (outcome) {
      case AdOutcome::Watched:
        // The reward comes before the close, so a close handler can already rely on it. The trail
        // has a "show" line that no handler sees, and no line for the impression.
        EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 25000USD", "reward coins",
                                                    "closed"}));
        EXPECT_EQ(Events("rewarded"), (std::vector<std::string>{"show", "open", "paid", "reward", "closed"}));
        break;
      case AdOutcome::Closed:
        EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 25000USD", "closed"}));
        break;
      case AdOutcome::Failed:
        // A failed show raises no opened, impression, paid or closed event, so code waiting for
        // the close must listen for the failure too.
        EXPECT_EQ(events, std::vector<std::string>{"failed"});
        EXPECT_TRUE(ad->CanShowAd());  // it never appeared
        break;
    }
    // A used-up ad fails to show again.
    if (outcome != AdOutcome::Failed) {
      events.clear();
      ad->Show(nullptr);
      EXPECT_EQ(events, std::vector<std::string>{"failed"});
      EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
    }
  }
}

TEST_F(AdmobSimulatorTest, DestroyedAdRaisesNothing) {
  auto ad = LoadNow<InterstitialAd>();
  int events = 0;
  ad->OnAdPaid += [&](const AdValue&) { ++events; };
  ad->OnAdFullScreenContentClosed += [&] { ++events; };
  ad->Show();
  // Destroying an ad that is on screen silences its handlers but does not take it off the display;
  // Finish still ends it, and the trail still records the close.
  ad->Destroy();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(Events("interstitial"), (std::vector<std::string>{"load", "loaded", "show", "open", "closed"}));
}

TEST_F(AdmobSimulatorTest, BannerViewShowsALoadedAdWhileVisibleAndANewLoadReplacesOneOnItsWay) {
  // The view must live in a shared pointer, or LoadAd only logs an error, as the end of this test
  // shows.
  auto view = std::make_shared<BannerView>(kUnit, kBannerSize, AdPosition::Top);
  int loaded = 0, paid = 0;
  view->OnBannerAdLoaded += [&] { ++loaded; };
  view->OnAdPaid += [&](const AdValue&) { ++paid; };
  view->LoadAd(AdRequest{});
  world.StepSeconds(0.3);
  view->LoadAd(AdRequest{});
  // The first request would have been answered by now, 0.6 seconds after it was made. The second
  // was made at 0.3, so its answer is due by 0.9.
  world.StepSeconds(0.3);
  EXPECT_EQ(loaded, 0);  // the first request was replaced
  world.StepSeconds(0.3);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(paid, 1);
  view->Hide();
  view->Show();
  // Hiding and showing the same loaded ad is not a new paid impression.
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(Events("banner"),
            (std::vector<std::string>{"load", "load", "loaded", "show", "paid", "hide", "show"}));
  view->Destroy();
  // Destroying a visible view hides it first. It also leaves the live views at once, though the
  // test still holds a pointer to it.
  EXPECT_EQ(Events("banner"), std::vector<std::string>{"hide"});
  EXPECT_TRUE(AdmobSimulator::Instance()->LiveViews("banner").empty());

  // A view held otherwise than by a shared pointer cannot load.
  BannerView loose(kUnit, kMediumRectangleSize, AdPosition::BottomLeft);
  loose.LoadAd(AdRequest{});
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "AdMob SDK: a banner view must be held in a shared pointer to load"));
}

TEST_F(AdmobSimulatorTest, WorkerModeRaisesOffTheMainThreadUnlessAskedToHandEventsToIt) {
  AdNetworkSimSettings::Admob().callbackThread = AdCallbackThread::Worker;
  auto main = std::this_thread::get_id();
  for (bool toMain : {false, true}) {
    SCOPED_TRACE(toMain);
    MobileAds::SetRaiseAdEventsOnMainThread(toMain);
    // Atomic because the callback may run on another thread. It sets done last, so once the loop
    // sees done, onMain holds its final value.
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{false};
    InterstitialAd::Load(kUnit, AdRequest{},
                         [&](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
                           onMain = std::this_thread::get_id() == main;
                           done = true;
                         });
    world.StepSeconds(0.6);
    // The simulated delay is over, but the worker runs in real time, so this waits on the real
    // clock and gives up after 10 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end) {
      // A callback handed to the main thread runs only when that thread drains its queue; without
      // this the loop would time out.
      if (toMain) world.mainThread().Drain();
      std::this_thread::yield();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(onMain, toMain);
  }
}

}  // namespace
}  // namespace freeride::admob
