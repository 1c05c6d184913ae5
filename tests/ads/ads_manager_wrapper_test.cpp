/*
 * Drives the mediation manager against a simulated SDK and checks what reaches the SDK, the ad
 * gate, analytics and the log. A test adds a manager, steps simulated frames or seconds until it
 * has initialised, then calls it directly or changes the network, the fill or the background
 * state. Full-screen ads stay open until the test finishes them with an outcome, which sets off
 * the SDK's events. Load counts are totals since the world began, so the load made at
 * initialisation is part of each expected number.
 */
#include "ads/ads_manager_wrapper.h"

#include <gtest/gtest.h>

#include "ads/ad_network_test_support.h"
#include "platform/sdk/analytics/analytics_types.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "platform/sdk/mediation/mediation_sdk.h"
#include "platform/ui/text.h"
#include "services/firebase_analytics.h"

namespace freeride {
namespace {

using ads_test::kOffline;
using ads_test::kOnline;
using P = AD_Placeholders;

// The unit identifiers differ per format, because the simulator's load counts and readiness are
// looked up by format and unit together.
constexpr const char* kKey = "sk-SIMKEY-5d0c9e1a7b3f42e8";
constexpr const char* kInter = "a1b2c3d4e5f60001";
constexpr const char* kRewarded = "a1b2c3d4e5f60002";
constexpr const char* kBanner = "a1b2c3d4e5f60003";
constexpr const char* kRect = "a1b2c3d4e5f60004";
constexpr const char* kAppOpen = "a1b2c3d4e5f60005";

// Tests of the start itself use AddManager and step frames on their own; the others use
// InitializedManager, which returns once the SDK has reported success.
class AdsManagerWrapperTest : public ads_test::AdNetworkTest {
 protected:
  // The persistent managers object with the banner bar and the no-internet panel; the manager starts
  // (and initialises the SDK) with the next frame.
  AdsManagerWrapper* AddManager(AdsType type = AdsType::LiveAds, bool popup = true) {
    auto* managers = world->CreateObject("Managers");
    bar = world->CreateObject("BannerBar", managers->transform());
    bar->SetActive(false);
    panel = world->CreateObject("NoInternetPanel", managers->transform());
    panel->SetActive(false);
    // A child of the hidden panel. activeSelf reads the button's own flag, so tests can check it
    // whether or not the panel is showing.
    closeButton = world->CreateObject("NoInternetCloseButton", panel->transform());
    auto* m = managers->AddComponent<AdsManagerWrapper>();
    // Set after AddComponent but before any frame is stepped, so the manager's start already sees
    // these values.
    m->adType = type;
    m->SdkKey = kKey;
    m->InterID = kInter;
    m->RewardedID = kRewarded;
    m->BannerID = kBanner;
    m->RectBannerID = kRect;
    m->AppOpenID = kAppOpen;
    m->useNoInternetPopup = popup;
    m->BannerBar = bar;
    m->NoInternetPanel = panel;
    m->NoInternetPanelCloseButton = closeButton;
    return m;
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. On a timeout the
  // test is marked failed but still receives the manager.
  AdsManagerWrapper* InitializedManager(AdsType type = AdsType::LiveAds) {
    auto* m = AddManager(type);
    EXPECT_TRUE(StepUntil([m] { return m->InitSucceded; }));
    return m;
  }
  MediationSimulator& sim() { return *MediationSimulator::Instance(); }
  // Asks the simulator directly, bypassing the manager's own availability methods.
  bool Ready(const char* format, const std::string& unit) { return sim().IsReady(format, unit); }
  size_t Trail(const std::string& line) const { return TrailCount(line); }

  GameObject* bar = nullptr;
  GameObject* panel = nullptr;
  GameObject* closeButton = nullptr;
};

TEST_F(AdsManagerWrapperTest, InitialisesOnStartAndLoadsRewardedAppOpenInterstitialAndRectangle) {
  auto* m = AddManager();
  // The instance is registered as soon as the component is added, while initialisation waits for
  // the first frame.
  EXPECT_EQ(AdsManagerWrapper::Instance(), m);
  EXPECT_FALSE(m->InitSucceded);
  Steps(1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "InitCalled"));
  EXPECT_TRUE(sim().hasUserConsent());
  ASSERT_TRUE(StepUntil([m] { return m->InitSucceded; }));
  EXPECT_EQ(LogCount("InitSuccess"), 1u);
  EXPECT_EQ(sim().debuggerShown(), 0);
  // One load per format follows initialisation. The banner is left out, as it loads when it is
  // first shown.
  for (auto [format, unit] : {std::pair{"rewarded", kRewarded}, std::pair{"app-open", kAppOpen},
                              std::pair{"interstitial", kInter}, std::pair{"mrec", kRect}})
    EXPECT_EQ(sim().loadRequests(format, unit), 1) << format;
  // Waiting for the interstitial alone is enough only while the rewarded and app-open ads fill no
  // later than it does.
  ASSERT_TRUE(StepUntil([&] { return Ready("interstitial", kInter); }));
  EXPECT_TRUE(m->isInterStitialAvailable());
  EXPECT_TRUE(m->IsRewardedVideoAvailable());
  EXPECT_TRUE(m->isAppOpenReady());
}

TEST_F(AdsManagerWrapperTest, TestModeReplacesTheIdentifiersBeforeTheFirstLoads) {
  auto* m = InitializedManager(AdsType::TestAds);
  EXPECT_EQ(m->InterID, MediationTestUnits::Interstitial);
  EXPECT_EQ(m->RewardedID, MediationTestUnits::Rewarded);
  EXPECT_EQ(m->BannerID, MediationTestUnits::Banner);
  EXPECT_EQ(m->RectBannerID, MediationTestUnits::Banner);  // the rectangle takes the banner's test unit
  EXPECT_EQ(m->AppOpenID, MediationTestUnits::AppOpen);
  EXPECT_EQ(sim().debuggerShown(), 1);
  // Zero loads under the live identifiers show that the replacement came before the first request,
  // not merely before the first showing.
  for (auto [format, live] : {std::pair{"rewarded", kRewarded}, std::pair{"app-open", kAppOpen},
                              std::pair{"interstitial", kInter}, std::pair{"mrec", kRect}})
    EXPECT_EQ(sim().loadRequests(format, live), 0) << format;
  // The rectangle shares the banner's test unit, so the format is what tells the two apart here.
  EXPECT_EQ(sim().loadRequests("mrec", MediationTestUnits::Banner), 1);
  // Test units fill even when the network does not.
  AdFill::Set("mediation", "interstitial", false);
  ASSERT_TRUE(StepUntil([&] { return m->isInterStitialAvailable(); }));
}

TEST_F(AdsManagerWrapperTest, InitialisationIsRepeatedUntilItSucceedsAndActsOnTheFirstReportOnly) {
  Device::SetReachability(kOffline);
  auto* m = AddManager();
  Seconds(1);  // the start's attempt is dropped without network
  EXPECT_FALSE(m->InitSucceded);
  // With the start's attempt, these two explicit calls make three attempts offline, hence the
  // counts of 3 below.
  m->InitializeMax();
  Seconds(1);
  m->InitializeMax();
  EXPECT_FALSE(m->InitSucceded);
  EXPECT_EQ(LogCount("InitCalled"), 3u);
  EXPECT_EQ(MediationSdk::Callbacks().OnSdkInitializedEvent.size(), 3u);  // subscribed on every call

  Device::SetReachability(kOnline);
  // The fourth call adds a fourth handler, so the SDK's report now has four listeners. One
  // InitSuccess line and one interstitial load show that the later ones do nothing.
  m->InitializeMax();
  ASSERT_TRUE(StepUntil([m] { return m->InitSucceded; }));
  Steps(2);
  EXPECT_EQ(LogCount("InitSuccess"), 1u);
  EXPECT_EQ(sim().loadRequests("interstitial", kInter), 1);
  m->InitializeMax();  // after success: nothing
  // Still 4, three offline and one online: the call after success returns before it logs.
  EXPECT_EQ(LogCount("InitCalled"), 4u);
}

TEST_F(AdsManagerWrapperTest, BeforeInitialisationOnlyTheRewardedLoadGoesThrough) {
  Device::SetReachability(kOffline);
  auto* m = AddManager();
  Steps(2);
  // Drops what the start left in the trail, so the zero below speaks for the calls made here.
  trail.Clear();
  int rewards = 0;
  m->LoadInterstitial();
  m->ShowInterstitial();
  m->ShowRewardedVideo([&] { ++rewards; });
  m->ShowBanner(BannerPosition::TopCenter);
  m->LoadRectBanner();
  m->ShowRectBanner(BannerPosition::BottomLeft);
  m->ShowAppOpen();
  // None of the calls above may reach the SDK before initialisation, neither as a load nor as a
  // show.
  EXPECT_EQ(trail.CountPrefix("ad mediation"), 0u);
  EXPECT_FALSE(m->BannerShown);
  EXPECT_FALSE(m->isInterStitialAvailable());
  // This load has no initialisation check, so it reaches the SDK even while offline.
  m->LoadRewardedAd();
  EXPECT_EQ(Trail("ad mediation rewarded load"), 1u);
}

TEST_F(AdsManagerWrapperTest, RewardRunsOnceAtTheFrameTickAfterTheRewardAndTheVideoReloads) {
  auto* m = InitializedManager();
  ASSERT_TRUE(StepUntil([m] { return m->IsRewardedVideoAvailable(); }));
  int rewards = 0;
  m->ShowRewardedVideo([&] { ++rewards; }, "garage");
  ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  // An open full-screen ad puts the app in the background, and finishing it brings the app back,
  // just as on a device.
  EXPECT_TRUE(world->background());
  EXPECT_EQ(rewards, 0);

  ASSERT_TRUE(AdDisplay::Instance()->Finish(AdOutcome::Watched));
  // The SDK's callback only raises this flag. The next frame tick runs the stored callback and
  // lowers the flag again, which is why one step separates 0 rewards from 1.
  EXPECT_TRUE(m->isRewarded);
  EXPECT_EQ(rewards, 0);  // not inside the SDK's callback
  EXPECT_FALSE(world->background());
  Steps(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(m->isRewarded);
  // Sixty more frames would expose a flag left raised, since the callback would then run again.
  Steps(60);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(sim().loadRequests("rewarded", kRewarded), 2);  // hidden: load the next one
  ASSERT_TRUE(StepUntil([m] { return m->IsRewardedVideoAvailable(); }));

  // The next showing holds the next callback.
  int second = 0;
  m->ShowRewardedVideo([&] { ++second; });
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  Steps(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(second, 1);
}

// A session shows many rewarded videos: the SDK's reward event keeps one handler of ours, and each
// reward reaches the callback of its own showing once, whatever became of the showings before it.
TEST_F(AdsManagerWrapperTest, ManyShowingsKeepOneRewardHandlerAndEachRewardReachesItsOwnCaller) {
  // Without load latency a thousand load and show cycles stay short.
  AdNetworkSimSettings::Mediation().loadLatency = 0;
  auto* m = InitializedManager();
  auto& rewardEvent = MediationSdk::Callbacks().Rewarded.OnAdReceivedRewardEvent;
  // Taken before the first showing, so the manager's single handler appears as before + 1 and must
  // stay at that size.
  const size_t before = rewardEvent.size();
  constexpr int kShowings = 1000;
  // Slots 0 to 999 belong to the showings. The extra slot at index 1000 collects rewards wrongly
  // given to requests made while another video was open.
  std::vector<int> rewards(kShowings + 1, 0);
  for (int k = 0; k < kShowings; ++k) {
    ASSERT_TRUE(StepUntil([m] { return m->IsRewardedVideoAvailable(); })) << k;
    m->ShowRewardedVideo([&rewards, k] { ++rewards[k]; });
    ASSERT_TRUE(AdDisplay::Instance()->IsOpen()) << k;
    if (k % 4 == 1) {
      // Asked for while this one is still open: nothing to show, so it neither shows nor takes the reward.
      m->ShowRewardedVideo([&rewards] { ++rewards[kShowings]; });
    }
    // The outcomes repeat in fours: 0 is watched, 1 is watched with a second request in between, 2
    // is closed early and 3 fails. Rewarded showings are thus followed by unrewarded ones and the
    // other way round, which would reveal a callback left over from an earlier showing.
    const AdOutcome outcome = k % 4 == 2   ? AdOutcome::Closed
                              : k % 4 == 3 ? AdOutcome::Failed
                                           : AdOutcome::Watched;
    ASSERT_TRUE(AdDisplay::Instance()->Finish(outcome)) << k;
    // The reward is handed out at the frame tick, so the slot can be read only after a step.
    Steps(1);
    EXPECT_EQ(rewards[k], outcome == AdOutcome::Watched ? 1 : 0) << k;
    if (k == 0) {
      EXPECT_EQ(rewardEvent.size(), before + 1);
    }
  }
  Steps(2);
  EXPECT_EQ(rewardEvent.size(), before + 1);
  // Checked again at the end, because a later showing could still have paid an earlier caller a
  // second time. With 1000 showings, 500 slots hold 1 and 500 hold 0.
  for (int k = 0; k < kShowings; ++k) EXPECT_EQ(rewards[k], k % 4 < 2 ? 1 : 0) << k;
  EXPECT_EQ(rewards[kShowings], 0);
  EXPECT_FALSE(m->isRewarded);
}

TEST_F(AdsManagerWrapperTest, ClosedOrFailedWithoutRewardRunsNothing) {
  for (AdOutcome outcome : {AdOutcome::Closed, AdOutcome::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    // The second pass reuses the first pass's manager, since another one would destroy its own
    // object while the first is alive.
    auto* m = AdsManagerWrapper::Instance() ? AdsManagerWrapper::Instance() : InitializedManager();
    ASSERT_TRUE(StepUntil([m] { return m->IsRewardedVideoAvailable(); }));
    int rewards = 0;
    m->ShowRewardedVideo([&] { ++rewards; });
    ASSERT_TRUE(AdDisplay::Instance()->Finish(outcome));
    // Thirty frames leave room for a reward that arrives late.
    Steps(30);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(m->isRewarded);
  }
}

TEST_F(AdsManagerWrapperTest, NoRewardedVideoReadyRequestsALoadAndKeepsNoCallback) {
  AdFill::Set("mediation", "rewarded", false);
  auto* m = InitializedManager();
  Seconds(1);  // the first load fails
  int rewards = 0;
  m->ShowRewardedVideo([&] { ++rewards; });
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  // An empty handle means that a video loaded later cannot pay a caller who never saw one.
  EXPECT_FALSE(m->RewardHandle);
  // One load from initialisation, which failed, and one from the call above.
  EXPECT_EQ(sim().loadRequests("rewarded", kRewarded), 2);
}

TEST_F(AdsManagerWrapperTest, ShowBannerOnceWhileShownAndAgainAfterHiding) {
  auto* m = InitializedManager();
  m->ShowBanner(BannerPosition::TopCenter);
  // Does nothing while BannerShown is set, so the log line and the load below are counted once.
  m->ShowBanner(BannerPosition::TopCenter);
  EXPECT_TRUE(m->BannerShown);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_EQ(LogCount("Banner Show"), 1u);
  // Nothing loads the banner at initialisation, so this one request comes from showing it.
  EXPECT_EQ(sim().loadRequests("banner", kBanner), 1);
  auto* view = sim().View("banner", kBanner);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->position, BannerPosition::TopCenter);
  EXPECT_EQ(view->extras.at("adaptive_banner"), "true");
  Seconds(1);
  EXPECT_EQ(Trail("ad mediation banner show"), 1u);
  EXPECT_EQ(Trail("ad mediation banner paid"), 1u);

  m->HideBanner();
  EXPECT_FALSE(m->BannerShown);
  // The bar object follows BannerShown in both directions.
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_EQ(Trail("ad mediation banner hide"), 1u);
  m->ShowBanner(BannerPosition::TopCenter);
  EXPECT_TRUE(m->BannerShown);
  EXPECT_EQ(LogCount("Banner Show"), 2u);
}

TEST_F(AdsManagerWrapperTest, RectangleIsPlacedShownAndHidden) {
  auto* m = InitializedManager();
  Seconds(1);
  m->ShowRectBanner(BannerPosition::BottomLeft);
  // The view is created by the load at start. The same pointer is read again after hiding, so
  // hiding must keep the view and only clear its visible flag.
  auto* view = sim().View("mrec", kRect);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->visible);
  EXPECT_EQ(view->position, BannerPosition::BottomLeft);
  EXPECT_EQ(sim().loadRequests("mrec", kRect), 1);  // loaded at start, shown without a new load
  EXPECT_EQ(Trail("ad mediation mrec show"), 1u);
  m->HideRectBanner();
  EXPECT_FALSE(view->visible);
  EXPECT_EQ(Trail("ad mediation mrec hide"), 1u);
}

TEST_F(AdsManagerWrapperTest, InterstitialShowsOnlyWhenReadyAndReloadsWhenHidden) {
  auto* m = InitializedManager();
  ASSERT_TRUE(StepUntil([m] { return m->isInterStitialAvailable(); }));
  m->ShowInterstitial();
  ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(AdDisplay::Instance()->format(), "interstitial");
  // Showing uses the loaded ad up, so availability drops while it is still open.
  EXPECT_FALSE(m->isInterStitialAvailable());
  m->ShowInterstitial();  // not ready: nothing
  EXPECT_EQ(Trail("ad mediation interstitial show"), 1u);
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // No frame is stepped after Finish, so the reload is requested inside the hidden event itself.
  // The 2 is the load at initialisation plus this one.
  EXPECT_EQ(sim().loadRequests("interstitial", kInter), 2);
  ASSERT_TRUE(StepUntil([m] { return m->isInterStitialAvailable(); }));
}

TEST_F(AdsManagerWrapperTest, AppOpenShowsWhenReadyAndAlwaysLoadsTheNext) {
  auto* m = InitializedManager();
  ASSERT_TRUE(StepUntil([m] { return m->isAppOpenReady(); }));
  m->ShowAppOpen();
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "AppOpen Show"));
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // Cleared so that the exact list below holds the lines of the second call alone.
  log.Clear();
  AdFill::Set("mediation", "app-open", false);
  Seconds(1);
  EXPECT_FALSE(m->isAppOpenReady());
  m->ShowAppOpen();
  std::vector<std::string> lines;
  for (auto& l : log.lines()) lines.push_back(l.message);
  // No "AppOpen Show" line appears between the two, so with nothing ready the call goes straight
  // to loading.
  EXPECT_EQ(lines, (std::vector<std::string>{"AppOpen Call", "AppOpen load"}));
  // One load at initialisation, one more from the first showing and one from the call that had
  // nothing to show.
  EXPECT_EQ(sim().loadRequests("app-open", kAppOpen), 3);
}

// Traced: the return after 1 s asks and restarts the spacing; after 10 s more it is too early; 31
// s later, 41 s have passed since the last request, so it asks; 5 s after that it is too early
// again.
TEST_F(AdsManagerWrapperTest, ReturnFromBackgroundAsksForAnAppOpenOnlyWhen30SecondsPassed) {
  InitializedManager();
  const std::string resume = "ShowAppOpen CanShowAppOpenOnResume";
  // Counts requests at the recording gate. The manager asks the gate for the app-open ad instead
  // of showing it directly.
  auto asked = [&] { return std::count(gate->calls.begin(), gate->calls.end(), resume); };
  auto awayFor = [&](double seconds) {
    world->SetBackground(true);
    Seconds(seconds);
    world->SetBackground(false);
  };
  awayFor(1);  // the first opportunity after start counts
  EXPECT_EQ(asked(), 1);
  EXPECT_NEAR(AdsManagerWrapper::Time1ForAds(), Time::UtcNow(), 1e-6);
  awayFor(10);
  EXPECT_EQ(asked(), 1);
  awayFor(31);
  EXPECT_EQ(asked(), 2);
  EXPECT_NEAR(AdsManagerWrapper::Time1ForAds(), Time::UtcNow(), 1e-6);  // the spacing starts again
  EXPECT_TRUE(log.Contains(LogLevel::Info, "............ShowAppOpen (canShowAppOpenOnResume) called"));
  awayFor(5);
  EXPECT_EQ(asked(), 2);
}

TEST_F(AdsManagerWrapperTest, ReturnRightAfterAFullScreenAdConsumesAdShown) {
  auto* m = InitializedManager();
  ASSERT_TRUE(StepUntil([m] { return m->isInterStitialAvailable(); }));
  m->AdShown = true;  // as the gate sets it when it hands the interstitial over
  m->ShowInterstitial();
  Seconds(40);  // in the background: the spacing would allow an app-open
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  // Finishing the ad returns the app to the foreground. That return clears the flag and asks for
  // nothing, although 40 s is past the 30 s spacing.
  EXPECT_FALSE(m->AdShown);
  EXPECT_TRUE(gate->calls.empty());
  // The next return is an opportunity again.
  world->SetBackground(true);
  // No time passes in the background here, yet the gate is asked: the length of the absence does
  // not matter, and the skipped return did not use up the opportunity.
  world->SetBackground(false);
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"ShowAppOpen CanShowAppOpenOnResume"}));
}

TEST_F(AdsManagerWrapperTest, StartAppOpenIsScheduledFiveSecondsAfterInitialisationOnceFlagged) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    // Destroys the old world before the new one is built. Assigning directly would construct the
    // second while the first still exists, and World::Get() is expected to find a single one.
    world.reset();
    world = std::make_unique<World>();
    gate = &RecordingAdGate::Install();
    // Written into the fresh world before the manager is added, so the value is there when
    // initialisation completes.
    Prefs::SetInt("StartShowAppOpen", flag);
    InitializedManager();
    // 4.8 s and then 0.4 s put the two checks at 4.8 and 5.2 s, on either side of the five-second
    // delay.
    Seconds(4.8);
    EXPECT_TRUE(gate->calls.empty());
    Seconds(0.4);
    // The flag doubles as the expected count: 0 requests when it is unset, 1 when it is set.
    EXPECT_EQ(gate->calls.size(), static_cast<size_t>(flag));
    if (flag) {
      EXPECT_EQ(gate->calls[0], "ShowAppOpen CanShowAppOpenOnStart");
    }
  }
}

TEST_F(AdsManagerWrapperTest, PaidRevenueReportsTheImpressionOnlyWhenAnalyticsIsInitialised) {
  for (bool analytics : {false, true}) {
    SCOPED_TRACE(analytics);
    FirebaseAnalytics::isInitialized() = analytics;
    auto* m = AdsManagerWrapper::Instance() ? AdsManagerWrapper::Instance() : InitializedManager();
    ASSERT_TRUE(StepUntil([m] { return m->isInterStitialAvailable(); }));
    auto& analyticsSim = World::Get().System<AnalyticsSimulator>();
    auto& attribution = World::Get().System<AttributionSimulator>();
    // Events and reports pile up over both passes, so each pass compares against its own starting
    // sizes.
    size_t events = analyticsSim.events().size(), reports = attribution.reports().size();
    m->ShowInterstitial();
    AdDisplay::Instance()->Finish(AdOutcome::Closed);

    ASSERT_EQ(attribution.reports().size(), reports + 1);
    const auto& r = attribution.reports().back();
    EXPECT_EQ(r.eventName, "af_ad_revenue");
    EXPECT_EQ(r.network, MediationNetwork::ApplovinMax);
    EXPECT_DOUBLE_EQ(r.revenue, AdNetworkSimSettings::Mediation().Revenue("interstitial"));
    EXPECT_EQ(r.currency, "USD");
    EXPECT_EQ(r.params, (AdRevenueParams{{"ad_unit", kInter}, {"ad_type", "INTER"}}));

    // The attribution report above is due in both passes, the analytics event only in the second.
    ASSERT_EQ(analyticsSim.events().size(), events + (analytics ? 1 : 0));
    if (!analytics) continue;
    const auto& e = analyticsSim.events().back();
    EXPECT_EQ(e.name, "ad_impression");
    std::vector<AnalyticsParameter> expected = {
        {"ad_platform", "AppLovin"},
        {"ad_source", "SimNetwork"},
        {"ad_unit_name", kInter},
        {"ad_format", "INTER"},
        {"value", AdNetworkSimSettings::Mediation().Revenue("interstitial")},
        {"currency", "USD"},
    };
    // Vector equality also compares order, so moving a parameter in the manager's event fails this
    // check.
    EXPECT_EQ(e.parameters, expected);
  }
}

TEST_F(AdsManagerWrapperTest, ImpressionEventFailureIsCaughtAndAttributionStillReports) {
  // Must be set, or the impression event would not be attempted and nothing would throw.
  FirebaseAnalytics::isInitialized() = true;
  AnalyticsSimSettings::Instance()->logEventThrows = true;
  auto* m = InitializedManager();
  Seconds(1);
  m->ShowRectBanner(BannerPosition::BottomLeft);  // the rectangle's impression pays
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Failed to log event"));
  // The exception is caught inside the manager's paid handler, so this report goes out even though
  // the event was lost.
  ASSERT_EQ(World::Get().System<AttributionSimulator>().reports().size(), 1u);
  EXPECT_EQ(*World::Get().System<AttributionSimulator>().reports()[0].params.Find("ad_type"), "MREC");
}

TEST_F(AdsManagerWrapperTest, SdkEventsAfterTheManagerIsGoneDoNothing) {
  auto* m = InitializedManager();
  ASSERT_TRUE(StepUntil([m] { return m->isInterStitialAvailable(); }));
  // Destruction is only requested here and takes effect with the step below, after which
  // Instance() is null and m must not be used.
  world->Destroy(m->gameObject());
  Steps(1);
  ASSERT_FALSE(AdsManagerWrapper::Instance());
  // The SDK still holds the dead manager's handlers: a showing pays, hides and rewards.
  MediationSdk::ShowInterstitial(kInter);
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // The SDK is called directly, as there is no manager left to go through.
  MediationSdk::ShowRewardedAd(kRewarded);
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  Steps(5);
  // A handler still acting for the destroyed manager would have reported revenue here.
  EXPECT_TRUE(World::Get().System<AttributionSimulator>().reports().empty());
  EXPECT_EQ(sim().loadRequests("interstitial", kInter), 1);  // no reload from the hidden handler
}

// ---- the no-internet panel and the network check

TEST_F(AdsManagerWrapperTest, NetworkCheckDoesNothingWithTheSwitchOffOrWithoutTheStore) {
  auto* m = AddManager();
  m->CheckNetworkConnection();  // no store
  // The manager's own useNoInternetPopup keeps AddManager's default of true, so it is the store's
  // false that stops the check.
  AddRemoteConfig({{P::UseNoInternetPopup, false}, {P::FlexibleNetworkCheck, false}});
  m->CheckNetworkConnection();
  EXPECT_FALSE(m->IsInvoking("CheckNetwork"));
  EXPECT_TRUE(closeButton->activeSelf());
  // Offline from here on, a check that had been scheduled would have a reason to raise the panel.
  Device::SetReachability(kOffline);
  Seconds(2);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdsManagerWrapperTest, FlexibleCheckOffSchedulesCheckNetworkOnce) {
  AddRemoteConfig({{P::FlexibleNetworkCheck, false}});
  auto* m = AddManager(AdsType::LiveAds, /*popup=*/false);
  m->SdkKey.clear();  // initialisation never succeeds, so every check's InitializeMax shows in the log
  Steps(1);
  ASSERT_EQ(LogCount("InitCalled"), 1u);  // the start's
  m->CheckNetworkConnection();
  // The second call must not schedule another repetition, or the counts below would rise twice as
  // fast.
  m->CheckNetworkConnection();
  EXPECT_FALSE(closeButton->activeSelf());
  EXPECT_TRUE(m->IsInvoking("CheckNetwork"));
  // Attempts fall at about 3, 6, 9 and 12 s after the check is scheduled. With the start's own,
  // that gives 2 at 3.1 s, 3 at 6.1 s and 5 at 12.1 s.
  Seconds(3.1);  // first CheckNetwork after 2 s, its InitializeMax 1 s later
  EXPECT_EQ(LogCount("InitCalled"), 2u);
  Seconds(3);
  EXPECT_EQ(LogCount("InitCalled"), 3u);
  Seconds(6);
  EXPECT_EQ(LogCount("InitCalled"), 5u);
}

TEST_F(AdsManagerWrapperTest, FlexibleCheckOffKeepsThePanelUpUntilTheNetworkReturns) {
  Device::SetReachability(kOffline);
  AddRemoteConfig({{P::FlexibleNetworkCheck, false}});
  auto* m = AddManager();
  // Lets the start make its own attempt first, which accounts for one of the two InitCalled lines
  // expected at the end.
  Steps(1);
  m->CheckNetworkConnection();
  Seconds(0.3);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(closeButton->activeSelf());  // the player cannot dismiss it
  // Long enough for about ten runs of the repeating check, none of which may close the panel or
  // start another waiting routine.
  Seconds(30);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(m->InitSucceded);

  Device::SetReachability(kOnline);
  // The waiting routine closes the panel by itself once the network is reachable; nothing calls
  // the manager here.
  Seconds(1);
  EXPECT_FALSE(panel->activeSelf());
  ASSERT_TRUE(StepUntil([m] { return m->InitSucceded; }));
  // While offline, the repeating check did not pile up waiting routines: one InitializeMax each from
  // the start and the check that waited.
  EXPECT_EQ(LogCount("InitCalled"), 2u);
}

TEST_F(AdsManagerWrapperTest, FlexibleCheckOnShowsThePanelOnceAndInitialisesAnyway) {
  Device::SetReachability(kOffline);
  AddRemoteConfig({{P::FlexibleNetworkCheck, true}});
  auto* m = AddManager();
  Steps(1);
  m->CheckNetworkConnection();
  // In flexible mode the check runs once and nothing is left repeating, which the unchanged count
  // five seconds later confirms.
  EXPECT_FALSE(m->IsInvoking("CheckNetwork"));
  Seconds(0.3);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(closeButton->activeSelf());
  Seconds(1.2);
  // The start's attempt and the one from this check, made although the device is still offline.
  EXPECT_EQ(LogCount("InitCalled"), 2u);
  Seconds(5);
  EXPECT_TRUE(panel->activeSelf());  // stays up for the player to close
  EXPECT_EQ(LogCount("InitCalled"), 2u);

  // Online at the check: no panel, the SDK is initialised.
  panel->SetActive(false);
  Device::SetReachability(kOnline);
  m->CheckNetworkConnection();
  ASSERT_TRUE(StepUntil([m] { return m->InitSucceded; }));
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdsManagerWrapperTest, InitializedRemoteConfigStartsTheStoreOnlyWhileItHasNoValues) {
  auto* store = AddRemoteConfig();
  auto* m = AddManager();
  ASSERT_TRUE(StepUntil([store] { return store->isInitialized; }));
  // The store fetches by itself at start, so the baseline is read after that fetch has finished.
  int fetches = RemoteConfigSimulator::Instance()->fetchCount();
  m->InitializedRemoteConfig();
  // Ten frames give an unwanted fetch time to show up in the count.
  Steps(10);
  EXPECT_EQ(RemoteConfigSimulator::Instance()->fetchCount(), fetches);
  // Clearing the flag makes the store look as if it had no values, so the next call starts exactly
  // one more fetch.
  store->isInitialized = false;
  m->InitializedRemoteConfig();
  ASSERT_TRUE(StepUntil([store] { return store->isInitialized; }));
  EXPECT_EQ(RemoteConfigSimulator::Instance()->fetchCount(), fetches + 1);
}

TEST_F(AdsManagerWrapperTest, PanelTurnsOffOnceTheNetworkIsBack) {
  Device::SetReachability(kOffline);
  auto* m = AddManager();
  m->EnableDisableNoInternetPopup(true);
  // Raises the panel at once: it is checked without stepping a frame.
  m->CheckInternetConnectivity();
  EXPECT_TRUE(panel->activeSelf());
  // The routine has to be started on the manager to run. It waits through the offline seconds and
  // hides the panel after the network returns.
  m->StartRoutine(m->TurnOffPanelOnInternet());
  Seconds(3);
  EXPECT_TRUE(panel->activeSelf());
  Device::SetReachability(kOnline);
  Seconds(1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdsManagerWrapperTest, ASecondManagerDestroysItsOwnObjectAndTheFirstStays) {
  auto* first = AddManager();
  auto* second = world->CreateObject("Copy")->AddComponent<AdsManagerWrapper>();
  EXPECT_EQ(AdsManagerWrapper::Instance(), first);
  // The duplicate is only marked for destruction at this point, so second can still be read; after
  // the steps below it must not be.
  EXPECT_TRUE(second->gameObject()->destroyRequested());
  EXPECT_EQ(first->gameObject()->scene(), 0);  // kept across scene loads
  Steps(2);
  // Two frames would have let the copy start too. A single line shows that it never began its own
  // initialisation.
  EXPECT_EQ(LogCount("InitCalled"), 1u);
}

TEST_F(AdsManagerWrapperTest, LogShowsOnTheOptionalLabel) {
  auto* m = AddManager();
  auto* label = world->CreateObject("Log")->AddComponent<Text>();
  m->_log = label;
  // Writes to the label and to the log in the same call, so both are checked without a step.
  m->Log("hello");
  EXPECT_EQ(label->text, "hello");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "hello"));
}

}  // namespace
}  // namespace freeride
