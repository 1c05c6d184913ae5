/*
 * Exercises the checks that stand between a request for an ad and an ad on screen, with the whole
 * game booted. The tests change a condition (a remote switch, the network, free memory, a missing
 * component), call the static entry points of Zell_AdsManager or InGameAdsManager, and read the
 * outcome from AdDisplay, the trail and the log. An ad that opens is ended by the test through
 * Finish, and callbacks that arrive later need the world to be stepped. The two lapsed-time timers
 * are shared values that the tests write directly.
 */
#include <gtest/gtest.h>

#include "ads/admob/admob_ads_manager.h"
#include "ads/ads_manager_wrapper.h"
#include "ads/in_game_ads_manager.h"
#include "app/boot.h"
#include "health/check_memory_state.h"
#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/ad_sdk_support.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"
#include "services/remote_config_manager.h"

namespace freeride {
namespace {

// The real game up to its menu, every manager live, on the simulated networks.
class GatingTest : public ::testing::Test {
 protected:
  // Device, fill, simulator settings and config session come before BootWorld, because the
  // managers start loading during the six seconds after it. The captures are cleared last so that
  // start-up traffic does not count in the zero-count checks.
  void SetUp() override {
    // A phone's known figures, not this process's: a sanitizer's resident set alone can read as a heap
    // near its limit and refuse every full-screen ad.
    Device::UseSimulatedPhone();
    Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
    RemoteConfigHost::BeginSession(FREERIDE_ASSETS_DIR);
    world = BootWorld({});
    world->StepSeconds(6);  // networks initialised and loaded; the menu is up
    trail.Clear();
    logs.Clear();
  }
  // The world goes first, so no running manager sees the device and fill settings change back.
  void TearDown() override {
    world.reset();
    Device::Reset();
    AdFill::Restore();
  }
  // Writes into the live config manager, so it needs a booted world. The tests call an entry point
  // straight afterwards without stepping a frame, so the gates have to read the switch at call
  // time.
  void Set(AD_Placeholders p, bool v) { RemoteConfigManager::Instance()->SetCustomBoolPlaceholder(p, v); }
  void Reload() { world->StepSeconds(1); }

  TrailCapture trail;
  LogCapture logs;
  std::unique_ptr<World> world;
};

// A placement that is switched off takes the banner path instead of the interstitial one. The
// counts use the bare prefix, so an event for any placement name would fail them, not just one for
// "x".
TEST_F(GatingTest, InterstitialPlacementSwitchOffShowsTheBannerAndSendsNoEvent) {
  Set(AD_Placeholders::InGameAd, false);
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::InGameAd, false, "x");
  EXPECT_EQ(trail.CountPrefix("analytics interstitial_shown_on_"), 0u);
  EXPECT_EQ(trail.CountPrefix("design interstitial_shown_on_"), 0u);
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Banner Ads Shown"));
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
}

// With UseAdmobInterstitial left as booted, the call goes to mediation. The preference is read
// before the call too, so the later 1 is known to come from this show.
TEST_F(GatingTest, MediationInterstitialSetsStartShowAppOpenAndReportsThePlacement) {
  EXPECT_EQ(Prefs::GetInt("StartShowAppOpen", 0), 0);
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "menu_play_btn");
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(AdDisplay::Instance()->network(), "mediation");
  EXPECT_EQ(Prefs::GetInt("StartShowAppOpen", 0), 1);
  EXPECT_TRUE(AdsManagerWrapper::Instance()->AdShown);
  EXPECT_TRUE(logs.Contains(LogLevel::Info, "Interstial"));
  EXPECT_TRUE(trail.Contains("design interstitial_shown_on_menu_play_btn"));
}

TEST_F(GatingTest, AdmobInterstitialDoesNotSetStartShowAppOpenAndNothingLoadedStillReports) {
  Set(AD_Placeholders::UseAdmobInterstitial, true);
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "pause_btn");
  EXPECT_EQ(AdDisplay::Instance()->network(), "admob");
  EXPECT_EQ(Prefs::GetInt("StartShowAppOpen", 0), 0);
  // Ends the first ad; otherwise it would still be open when the second half checks that nothing
  // is.
  AdDisplay::Instance()->Finish(AdOutcome::Closed);

  // Nothing loaded on the AdMob side: nothing shown, the event pair still leaves.
  AdFill::Set("admob", "interstitial", false);
  // Gives a load that follows the close time to end without fill, so the next call finds no ad
  // ready.
  world->StepSeconds(2);
  trail.Clear();
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "setting_save_btn");
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_TRUE(trail.Contains("design interstitial_shown_on_setting_save_btn"));
}

// Availability can be true while the show still refuses, so a caller must cope with a show that
// neither opens an ad nor pays a reward.
TEST_F(GatingTest, CriticalMemoryRefusesFullScreenAdsButNotBanners) {
  Device::SetAvailableMemoryMB(100);
  ASSERT_TRUE(Zell_AdsManager::IsRewardedVideoAvailable()) << "availability does not look at memory";
  bool rewarded = false;
  Zell_AdsManager::ShowRewardedVideo([&rewarded] { rewarded = true; });
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "menu_play_btn");
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  // No frame runs between the memory change and this check, so the Critical state cannot come from
  // a poll made once a frame.
  EXPECT_EQ(CheckMemoryState::Instance()->_memorystate, MemoryAdvisor::MemoryState::Critical);
  Zell_AdsManager::ShowAdaptiveBanner();
  EXPECT_TRUE(trail.Contains("ad mediation mrec show"));
  // Leaves time for a late reward callback to arrive before the flag is checked.
  world->StepSeconds(1);
  EXPECT_FALSE(rewarded);
}

// Hiding works without a network so that a banner already up can be taken down after the
// connection drops. The banner is first shown online to set up that situation.
TEST_F(GatingTest, OfflineTheAdaptiveBannerStillHidesButDoesNotShow) {
  Zell_AdsManager::ShowAdaptiveBanner();
  Device::SetReachability(NetworkReachability::NotReachable);
  trail.Clear();
  Zell_AdsManager::HideAdaptiveBanner();
  EXPECT_TRUE(trail.Contains("ad mediation mrec hide"));
  trail.Clear();
  Zell_AdsManager::ShowAdaptiveBanner();
  // The prefix covers show and hide alike, so the refused call must leave no MRec entry of either
  // kind.
  EXPECT_EQ(trail.CountPrefix("ad mediation mrec"), 0u);
  EXPECT_FALSE(Zell_AdsManager::IsRewardedVideoAvailable());
}

TEST_F(GatingTest, ARewardedVideoHandedOverRestartsBothTimersAndRewardsOnce) {
  // Non-zero starting values make the later zeros meaningful. Both are checked before Finish, so
  // the restart belongs to handing the ad over and not to its end.
  Zell_AdsManager::AdLapsedTime() = 50;
  Zell_AdsManager::GamesAdLapsedTime() = 40;
  int rewards = 0;
  Zell_AdsManager::ShowRewardedVideo([&rewards] { ++rewards; });
  EXPECT_EQ(Zell_AdsManager::AdLapsedTime(), 0);
  EXPECT_EQ(Zell_AdsManager::GamesAdLapsedTime(), 0);
  EXPECT_EQ(rewards, 0) << "never before the network reports the reward";
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  // A few frames let the reward through; the counter, unlike a flag, would also reveal a second
  // delivery.
  world->StepFrames(3);
  EXPECT_EQ(rewards, 1);
}

TEST_F(GatingTest, MasterSwitchAndFormatSwitchDecline) {
  Set(AD_Placeholders::CanShowRewarded, false);
  EXPECT_FALSE(Zell_AdsManager::IsRewardedVideoAvailable());
  // Switched back on so that the next refusal can come only from HideAllAds.
  Set(AD_Placeholders::CanShowRewarded, true);
  Set(AD_Placeholders::HideAllAds, true);
  EXPECT_FALSE(Zell_AdsManager::IsRewardedVideoAvailable());
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "menu_play_btn");
  Zell_AdsManager::ShowBanner();
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(trail.CountPrefix("analytics "), 0u);
}

TEST_F(GatingTest, RewardedInterstitialsAskRequestAvailabilityAndShowOfTheirOwnGates) {
  struct Case {
    // Also compared as text at the end of the loop: renaming the "no AdMob manager" row without
    // changing that comparison would silently drop its log check.
    const char* what;
    std::function<void()> setup;
    bool requestLoads, available, shows;
  } cases[] = {
      {"everything on", [] {}, true, true, true},
      {"offline", [] { Device::SetReachability(NetworkReachability::NotReachable); }, false, false, false},
      // The request and the show do not ask the master switch; availability does.
      {"HideAllAds", [this] { Set(AD_Placeholders::HideAllAds, true); }, true, false, true},
      // The show asks no format switch either: the caller has asked availability first.
      {"the format switched off", [this] { Set(AD_Placeholders::CanShowRewardedInterstitial, false); }, false,
       false, true},
      {"critical memory", [] { Device::SetAvailableMemoryMB(100); }, true, true, false},
      {"no AdMob manager",
       [this] {
         Destroy(AdmobAdsManager::Instance());
         // Destruction is completed by a frame; after it Instance() has to return null for this
         // row.
         world->Step();
       },
       false, false, false},
  };
  for (auto& c : cases) {
    // Rebuilds the fixture by hand so that a row never inherits the switches, memory or destroyed
    // manager of the one before. The framework's own TearDown clears up after the last row.
    TearDown();
    SetUp();
    auto* manager = AdmobAdsManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->rewardedInterstitialViewState, AdsViewState::IsLoaded) << "loaded at start-up";
    c.setup();

    // Asked while the start-up ad is still loaded, so a false answer comes from a gate and not
    // from an empty slot.
    EXPECT_EQ(Zell_AdsManager::IsRewardedInterstitialAvailable(), c.available) << c.what;

    // From an idle manager, a request loads an ad only through its gates; the loaded ad is put back
    // for the show.
    manager = AdmobAdsManager::Instance();
    // Holds the start-up ad while the slot is emptied. In the last row the manager is null and the
    // guarded blocks are skipped, yet the request and the show are still called.
    auto loaded = manager ? manager->rewardedInterstitialView : nullptr;
    if (manager) {
      manager->rewardedInterstitialViewState = AdsViewState::Idle;
      manager->rewardedInterstitialView = nullptr;
    }
    Zell_AdsManager::RequestRewardedInterstitial();
    world->StepSeconds(1);
    EXPECT_EQ(manager && manager->rewardedInterstitialViewState == AdsViewState::IsLoaded, c.requestLoads)
        << c.what;
    if (manager) {
      // Restored whatever the request did, so the show is judged by its own gates. Offline, for
      // example, the request leaves the state Idle, and without this the show would fail for lack
      // of an ad.
      manager->rewardedInterstitialViewState = AdsViewState::IsLoaded;
      manager->rewardedInterstitialView = loaded;
    }

    bool rewarded = false;
    Zell_AdsManager::ShowRewardedInterstitial([&rewarded] { rewarded = true; }, [] {}, [] {});
    bool shown = AdDisplay::Instance()->IsOpen();
    EXPECT_EQ(shown, c.shows) << c.what;
    if (shown) {
      EXPECT_EQ(AdDisplay::Instance()->format(), "rewarded-interstitial") << c.what;
      EXPECT_TRUE(AdsManagerWrapper::Instance()->AdShown) << c.what;
      AdDisplay::Instance()->Finish(AdOutcome::Watched);
      // The reward callback is delivered after a delay, so the flag is read a second later.
      world->StepSeconds(1);
      EXPECT_TRUE(rewarded) << c.what;
    }
    if (std::string(c.what) == "no AdMob manager") {
      EXPECT_TRUE(logs.Contains(LogLevel::Info, "Ads Instance Not Found!"));
    }
  }
}

TEST_F(GatingTest, AMissingMemoryFrontIsAConfigurationErrorLoggedOnce) {
  // Removes just the component and leaves its object. The log is cleared after the frame that
  // completes this, so the count below covers the two show calls alone.
  Destroy(CheckMemoryState::Instance()->gameObject()->GetComponent<CheckMemoryState>());
  world->Step();
  logs.Clear();
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::CanShowInterstitial, false, "a");
  Zell_AdsManager::ShowRewardedVideo([] {});
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  // Two refused calls, one error: the second call must not repeat the message.
  EXPECT_EQ(logs.Count(LogLevel::Error), 1u);
}

TEST_F(GatingTest, InGameInterstitialWaitsForItsTimerAndRestartsItBeforeTheGates) {
  Zell_AdsManager::GamesAdLapsedTime() = 10;  // GamesAdTimer is 60
  InGameAdsManager::ShowInGameInterstitial("change_car");
  EXPECT_EQ(Zell_AdsManager::GamesAdLapsedTime(), 10);
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  // Equal to the limit is enough: 10 of 60 waits, 60 of 60 goes ahead. No frame runs in this test,
  // so the timer values are exact.
  Zell_AdsManager::GamesAdLapsedTime() = 60;
  Device::SetAvailableMemoryMB(100);  // the interstitial's gates refuse, the timer restarts anyway
  InGameAdsManager::ShowInGameInterstitial("change_car");
  EXPECT_EQ(Zell_AdsManager::GamesAdLapsedTime(), 0);
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
}

// The timed ad break: one at a time however short the interval, and none at all for an interval of zero
// or less (which would start one on every frame), said once per bad value.
TEST_F(GatingTest, TimedAdBreaksNeverStackAndANonPositiveIntervalTurnsThemOffWithOneError) {
  // Changes the stored entry through a reference, so the running manager meets the new interval in
  // mid-session.
  auto setAdTime = [](int seconds) {
    for (auto& v : RemoteConfigManager::Instance()->remoteConfigVariables)
      if (v.placeholderName == AD_Placeholders::AdTime) v.integerValue = seconds;
  };
  Prefs::SetInt(InGameAdsManager::FirstSession, 0);
  GameObject* panel = world->CreateObject("AdBreakPanel");
  panel->SetActive(false);
  world->CreateObject("InGameAds")->AddComponent<InGameAdsManager>()->adBreakPanel = Ref<GameObject>(panel);

  // With a 1 s interval and a 1.5 s break, the break starts by 1.1 s and ends by about 2.6 s. At
  // 2.2 s a second interval has passed while the first break is still up, which is where stacking
  // would show.
  setAdTime(1);
  world->StepSeconds(1.1);
  ASSERT_TRUE(panel->activeSelf());  // the first break, for 1.5 s
  world->StepSeconds(1.1);
  EXPECT_TRUE(panel->activeSelf());
  // Its timer kept counting through the break: no second break started (and restarted it) meanwhile.
  EXPECT_GT(Zell_AdsManager::AdLapsedTime(), 1.0f);
  world->StepSeconds(1);
  AdDisplay::Instance()->Finish(AdOutcome::Closed);

  for (int bad : {0, -5}) {
    SCOPED_TRACE(bad);
    setAdTime(bad);
    // Cleared once per value and not again after the first wait, so the single error is counted
    // over five seconds of frames. The second bad value must log its own.
    logs.Clear();
    world->StepSeconds(2);  // a break still running when the value changed ends
    AdDisplay::Instance()->Finish(AdOutcome::Closed);
    // Cleared only after the leftover break and its ad are finished, because their event would
    // otherwise be counted against the bad interval.
    trail.Clear();
    world->StepSeconds(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(trail.CountPrefix("design interstitial_shown_on_time_base_ad"), 0u);
    EXPECT_EQ(logs.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(logs.Contains(
        LogLevel::Error,
        fmt::format("InGameAdsManager: AdTime is {} s; timed ad breaks are off until it is positive", bad)));
  }
}

}  // namespace
}  // namespace freeride
