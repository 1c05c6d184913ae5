/*
 * Follows the rewarded interstitial that AdmobAdsManager owns, from start-up through loading,
 * showing and the delayed callbacks to the next load. The view state moves from Idle to IsLoading,
 * IsLoaded and IsShowing, and how the ad ends decides between the complete and the skip callback
 * and whether another load follows. The tests advance simulated time in small steps on both sides
 * of each delay, and end ads through AdDisplay or earn the reward through the simulator.
 */
#include "ads/admob/admob_ads_manager.h"

#include <gtest/gtest.h>

#include "ads/admob/admob_test_support.h"
#include "platform/engine/single_instance.h"

namespace freeride {
namespace {

using ads_test::kAdmobRewardedInter;
using ads_test::kOffline;
using ads_test::kOnline;
using P = AD_Placeholders;

class AdmobAdsManagerTest : public ads_test::AdmobTest {
 protected:
  // The fields are set after AddComponent but before the first frame, which is when the manager
  // picks its ad unit. Remote config is left to the caller, since one test needs it absent.
  AdmobAdsManager* AddManager(AdsType type = AdsType::LiveAds) {
    BuildManagers(/*withWrapper=*/false);
    auto* m = world->CreateObject("RewardedInterstitials")->AddComponent<AdmobAdsManager>();
    m->AdsType = type;
    m->admobRewardedInterstitialId = kAdmobRewardedInter;
    return m;
  }
  // Started, initialised and holding a loaded ad.
  AdmobAdsManager* LoadedManager() {
    // Must exist before the manager's first frame: initialisation is attempted once and is not
    // repeated when the store turns up later.
    AddRemoteConfig();
    auto* m = AddManager();
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    // After a timeout the manager is still returned, without a loaded ad.
    EXPECT_TRUE(StepUntil([m] { return m->rewardedInterstitialViewState == AdsViewState::IsLoaded; }));
    return m;
  }
  // Counters, so that a callback run twice is noticed. The lambdas keep a reference to this
  // object, so it must outlive the last step of time in the test.
  struct Calls {
    int complete = 0, skip = 0, claim = 0;
  };
  void Show(AdmobAdsManager* m, Calls& calls) {
    m->ShowRewardedInterstitialAd([&calls] { ++calls.complete; }, [&calls] { ++calls.skip; },
                                  [&calls] { ++calls.claim; });
  }
  // Includes the start-up load: 1 means nothing has been requested since, 2 means one reload.
  int Loads() { return sim().loadRequests("rewarded-interstitial"); }
};

TEST_F(AdmobAdsManagerTest, StartChoosesTheAdUnitInitialisesAndLoads) {
  for (AdsType type : {AdsType::LiveAds, AdsType::TestAds}) {
    SCOPED_TRACE(EnumName(type));
    // Dropped before the new one is made; assigning directly would construct the second world
    // while the first was still alive.
    world.reset();
    world = std::make_unique<World>();
    AddRemoteConfig();
    auto* m = AddManager(type);
    // The instance is claimed as soon as the component is added, before any frame has run.
    EXPECT_EQ(AdmobAdsManager::Instance(), m);
    Steps(1);
    EXPECT_EQ(m->rewardedInterstitialId,
              type == AdsType::LiveAds ? kAdmobRewardedInter : "ca-app-pub-3940256099942544/5354046379");
    ASSERT_TRUE(StepUntil([m] { return m->isAdmobInitialized; }));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Admob_Initialized"));
    EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::Idle);  // the first request waits 0.2 s
    Seconds(0.25);
    EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::IsLoading);
    ASSERT_TRUE(StepUntil([m] { return m->IsRewardedInterstitialAdReady(); }));
    // A second call takes the already-initialised branch, which is recognised by its log line.
    m->InitializeAds();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Admob_AlReady_Initializes"));
  }
}

TEST_F(AdmobAdsManagerTest, NoInitialisationWithoutNetworkStoreOrWhileAdsAreHidden) {
  // Each case leaves exactly one condition unmet, so the refusal can be put down to it.
  enum Case { Offline, NoStore, AdsHidden };
  for (Case c : {Offline, NoStore, AdsHidden}) {
    SCOPED_TRACE(c);
    world.reset();
    world = std::make_unique<World>();
    Device::SetReachability(c == Offline ? kOffline : kOnline);
    if (c != NoStore) AddRemoteConfig({{P::HideAllAds, c == AdsHidden}});
    auto* m = AddManager();
    Seconds(2);
    EXPECT_FALSE(m->isAdmobInitialized);
    // Not tried again once the conditions hold.
    Device::SetReachability(kOnline);
    if (c == NoStore) AddRemoteConfig();
    // Comes after the store has been added in the NoStore case, since there is no switch to set
    // before that. By now the three conditions hold in each case.
    SetSwitch(P::HideAllAds, false);
    Seconds(2);
    EXPECT_FALSE(m->isAdmobInitialized);
    EXPECT_EQ(Loads(), 0);
  }
}

// A show during loading keeps no callbacks and schedules a request. When that request fires, the
// first load already covers it, so the count stays at 1.
TEST_F(AdmobAdsManagerTest, ShowWhileLoadingShowsNothingAndItsDelayedRequestIsIgnored) {
  AddRemoteConfig();
  auto* m = AddManager();
  ASSERT_TRUE(StepUntil([m] { return m->rewardedInterstitialViewState == AdsViewState::IsLoading; }));
  Calls calls;
  Show(m, calls);
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_TRUE(m->IsInvoking("RequestAdmobRewardedInterstitial"));
  EXPECT_FALSE(AdmobAdsManager::onRewardedInterstitialCompleteAction());
  Seconds(0.25);
  EXPECT_EQ(Loads(), 1);
  ASSERT_TRUE(StepUntil([m] { return m->IsRewardedInterstitialAdReady(); }));
  // The ad is ready by now; the wait shows that the earlier call is not remembered and does not
  // open it late.
  Seconds(2);
  EXPECT_EQ(calls.complete + calls.skip + calls.claim, 0);
}

// Counting from the close: nothing at 0.05 s, the callback by 0.15 s, still one load at 0.55 s and
// a second by 0.75 s. That fits a delivery at 0.1 s and a request 0.5 s after it, at 0.6 s.
TEST_F(AdmobAdsManagerTest, WatchedToTheEndRunsTheCompleteCallbackOnce100msLaterAndReloads) {
  auto* m = LoadedManager();
  Calls calls;
  Show(m, calls);
  EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::IsShowing);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RewardInter"));
  ASSERT_TRUE(AdDisplay::Instance()->Finish(AdOutcome::Watched));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded interstitial ad full screen content opened."));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded interstitial ad full screen content closed."));
  EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::Idle);
  Seconds(0.05);
  EXPECT_EQ(calls.complete, 0);
  Seconds(0.1);
  EXPECT_EQ(calls.complete, 1);
  Seconds(0.4);
  EXPECT_EQ(Loads(), 1);
  Seconds(0.2);  // 0.5 s after the delivery the next one is requested
  EXPECT_EQ(Loads(), 2);
  Seconds(3);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.skip, 0);
  EXPECT_EQ(calls.claim, 0);
  EXPECT_TRUE(m->IsRewardedInterstitialAdReady());
}

TEST_F(AdmobAdsManagerTest, RewardThenCloseOneSecondLaterRunsOnlyTheCompleteCallback) {
  auto* m = LoadedManager();
  Calls calls;
  Show(m, calls);
  // Separates the reward from the close. The grant is recorded at this moment, so the later Closed
  // outcome, which alone would mean skip, still ends in the complete callback.
  ASSERT_TRUE(sim().EarnReward());
  EXPECT_TRUE(m->isRewardedInterstitialGranted);
  Seconds(1);  // still on screen: the game is in the background
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  Seconds(2);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.skip, 0);
}

TEST_F(AdmobAdsManagerTest, ClosedWithoutRewardRunsTheSkipCallback200msLaterAndDoesNotReload) {
  auto* m = LoadedManager();
  Calls calls;
  Show(m, calls);
  // Taken just before Finish with no time stepped in between, so the stored time can be compared
  // almost exactly.
  double closedAt = Time::UtcNow();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_TRUE(mediation->AdShown);
  EXPECT_NEAR(AdsManagerWrapper::Time1ForAds(), closedAt, 1e-6);  // the spacing between ads restarts
  EXPECT_FALSE(m->isRewardedInterstitialGranted);
  // 0.15 s is short of the 0.2 s delay and 0.25 s is past it.
  Seconds(0.15);
  EXPECT_EQ(calls.skip, 0);
  Seconds(0.1);
  EXPECT_EQ(calls.skip, 1);
  Seconds(5);
  EXPECT_EQ(calls.skip, 1);
  EXPECT_EQ(calls.complete, 0);
  // Unlike a watched ad, a skipped one is not replaced: the state stays Idle until someone
  // requests a load.
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::Idle);
}

// An ad that failed to open has not been used up, so the state returns to IsLoaded and a second
// show can open it. Its skip count must stay at 1 when that show is watched to the end.
TEST_F(AdmobAdsManagerTest, FailureToShowRunsTheSkipCallbackAndOffersTheSameAdAgain) {
  auto* m = LoadedManager();
  Calls calls;
  Show(m, calls);
  AdDisplay::Instance()->Finish(AdOutcome::Failed);
  EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::IsLoaded);
  Seconds(0.3);
  EXPECT_EQ(calls.skip, 1);
  Seconds(0.3);  // past the unload that follows every delivery
  Show(m, calls);
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  Seconds(0.3);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.skip, 1);
}

TEST_F(AdmobAdsManagerTest, FromTheFourthLoadFailureOnEveryFailureLogsTheMessage) {
  // Set before the manager exists, so that its start-up load is already the first failure.
  AdFill::Set("admob", "rewarded-interstitial", false);
  AddRemoteConfig();
  auto* m = AddManager();
  const std::string message = "admobRewardedInterFailedToloadThreeTimes";
  for (int failures = 1; failures <= 5; ++failures) {
    SCOPED_TRACE(failures);
    if (failures > 1) m->RequestAdmobRewardedInterstitial();  // nothing retries by itself
    ASSERT_TRUE(StepUntil([&] { return m->rewardedInterFailedCount == failures; }));
    EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::Idle);
    // Failures one to three log nothing, the fourth gives 4 - 3 = 1 message and the fifth gives 2.
    EXPECT_EQ(LogCount(message), failures < 4 ? 0u : static_cast<size_t>(failures - 3));
    EXPECT_EQ(m->rewardedInterLoadFailed, failures >= 4);
  }
  Seconds(3);
  // One start-up load and four requests from the loop; the three quiet seconds add none.
  EXPECT_EQ(Loads(), 5);
}

TEST_F(AdmobAdsManagerTest, PaidEventReportsTheSinglePrecisionRevenueInUsd) {
  // Set before loading. A float holds 1,234,567 exactly, but dividing it by a million in single
  // precision gives the float nearest 1.234567, which widens to the 1.2345670461654663 expected
  // below. A division in double would fail the exact comparison.
  AdNetworkSimSettings::Admob().revenue["rewarded-interstitial"] = 1.234567;  // 1,234,567 micro-units
  auto* m = LoadedManager();
  Calls calls;
  Show(m, calls);
  // Closed without a reward, and revenue is still reported: payment does not depend on the user
  // earning anything.
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  ASSERT_EQ(attribution().reports().size(), 1u);
  const auto& r = attribution().reports()[0];
  EXPECT_EQ(r.eventName, "af_ad_revenue");
  EXPECT_EQ(r.network, MediationNetwork::GoogleAdMob);
  EXPECT_EQ(r.revenue, 1.2345670461654663);
  EXPECT_EQ(r.currency, "USD");
  EXPECT_EQ(r.params,
            (AdRevenueParams{{"ad_unit", kAdmobRewardedInter}, {"ad_type", admob::AdValue::TypeName}}));

  // The currency is USD whatever the record says.
  admob::AdValue euros;
  // 2,500,000 micro-units make 2.5, which binary floating point holds exactly.
  euros.Value = 2500000;
  euros.CurrencyCode = "EUR";
  m->SendPaidEvent(euros, "unit");
  EXPECT_EQ(attribution().reports().back().currency, "USD");
  EXPECT_EQ(attribution().reports().back().revenue, 2.5);
}

TEST_F(AdmobAdsManagerTest, WithoutInternetAShowRequestIsDroppedSilently) {
  auto* m = LoadedManager();
  Device::SetReachability(kOffline);
  Calls calls;
  Show(m, calls);
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_FALSE(m->IsInvoking("RequestAdmobRewardedInterstitial"));
  EXPECT_EQ(m->rewardedInterstitialViewState, AdsViewState::IsLoaded);
  m->ShowRewardInterstitialWithTimer([&] { ++calls.complete; }, nullptr, nullptr);
  Device::SetReachability(kOnline);
  // Repeated online with the ad still loaded, so the missing network is not what keeps this method
  // from opening it.
  m->ShowRewardInterstitialWithTimer([&] { ++calls.complete; }, nullptr, nullptr);
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  m->ShowRewardInterstitial([&] { ++calls.complete; }, nullptr, nullptr);  // forwards
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
}

TEST_F(AdmobAdsManagerTest, OneInstanceFoundInTheScenesAndASecondComponentRemoved) {
  AddRemoteConfig();
  auto* first = AddManager();
  auto* otherObject = world->CreateObject("Other");
  otherObject->AddComponent<AdmobAdsManager>();
  Steps(1);
  EXPECT_EQ(otherObject->GetComponent<AdmobAdsManager>(), nullptr);  // the component, not its object
  EXPECT_FALSE(otherObject->destroyRequested());
  // Forces the lookup through the scenes. The first call must find the surviving component and the
  // second must give the same answer.
  ClaimInstance<AdmobAdsManager>(nullptr);  // as if nothing had claimed it yet
  EXPECT_EQ(AdmobAdsManager::Instance(), first);
  EXPECT_EQ(AdmobAdsManager::Instance(), first);
}

}  // namespace
}  // namespace freeride
