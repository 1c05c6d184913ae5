/*
 * Takes the AdMob controllers through loading, showing, closing and failing on the simulated SDK.
 * The wrapper initialises the SDK and starts the first load of the four full-screen formats, while
 * the banner and MRec wait for a call of their own. Closing a full-screen ad sets the mediation
 * wrapper's AdShown flag, which makes the next app-open show pass once, and starts a reload.
 * Results are read from the log, the simulator's request counts and the attribution reports, so
 * the tests depend on exact message text.
 */
#include <gtest/gtest.h>

#include "ads/admob/admob_test_support.h"

namespace freeride {
namespace {

using namespace ads_test;
using P = AD_Placeholders;

class AdmobControllersTest : public AdmobTest {
 protected:
  // The wrapper initialised and the four full-screen ads loaded.
  void Loaded() {
    BuildManagers();
    // A timeout here leaves only this helper, not the calling test, which would go on without its
    // ads and fail at a later check.
    ASSERT_TRUE(StepUntil([&] {
      return interstitial->IsAdmobInterstitialAvailable() && rewarded->IsAdmobRewardedAdAvailable() &&
             rewardedInter->IsAdmobRewardedINITAdAvailable() && appOpen->IsAppOpenAvailable();
    }));
  }
  // Matches the start of a line, for messages whose tail varies, such as those carrying a response
  // id.
  bool Logged(LogLevel level, const std::string& prefix) const {
    for (auto& l : log.lines())
      if (l.level == level && l.message.starts_with(prefix)) return true;
    return false;
  }
  // Keeps log order, so comparing the result with a list checks the sequence as well as the
  // contents.
  std::vector<std::string> Messages(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : log.lines())
      if (l.message.starts_with(prefix)) out.push_back(l.message);
    return out;
  }
};

TEST_F(AdmobControllersTest, WrapperInitialisesTheSdkAndLoadsTheFourFullScreenFormats) {
  BuildManagers();
  EXPECT_EQ(AdmobManagerWrapper::Instance(), wrapper);
  // One frame is enough for the request settings to be in place; initialisation itself finishes
  // later.
  Steps(1);
  EXPECT_EQ(sim().requestConfiguration().TestDeviceIds, std::vector<std::string>{"SIMULATOR"});
  EXPECT_TRUE(sim().raiseAdEventsOnMainThread());
  ASSERT_TRUE(StepUntil([&] { return wrapper->Initialized; }));
  for (const char* format : {"app-open", "interstitial", "rewarded", "rewarded-interstitial"})
    EXPECT_EQ(sim().loadRequests(format), 1) << format;
  // These two formats must cost no request until they are asked for.
  EXPECT_EQ(sim().loadRequests("banner") + sim().loadRequests("mrec"), 0);
  EXPECT_EQ(sim().lastRequest("rewarded-interstitial")->Keywords,
            std::vector<std::string>{RewardedInterstitialController::kRequestKeyword});
  EXPECT_TRUE(sim().lastRequest("interstitial")->Keywords.empty());
  // The order is part of the expectation: app open is requested first.
  EXPECT_EQ(Messages("Loading the "),
            (std::vector<std::string>{"Loading the app open ad.", "Loading the interstitial ad.",
                                      "Loading the rewarded ad.", "Loading the rewarded interstitial ad."}));
  // Waits for the object itself, since the requests counted above have not necessarily been
  // answered. The app-open load, requested earlier, must be done by then.
  ASSERT_TRUE(StepUntil([&] { return interstitial->_interstitialAd != nullptr; }));
  EXPECT_TRUE(Logged(LogLevel::Info, "Interstitial ad loaded with response : { ResponseId: sim-"));
  EXPECT_TRUE(appOpen->AppOpenLoaded);
}

TEST_F(AdmobControllersTest, LoadFailureIsLoggedWithTheErrorAndNotRetried) {
  // Set before the managers are built so that the automatic first load is the one that fails.
  AdFill::Set("admob", "interstitial", false);
  BuildManagers();
  Seconds(2);
  EXPECT_FALSE(interstitial->_interstitialAd);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "interstitial ad failed to load an ad with error : Code: 3, Message: No fill., Domain: "
                   "com.google.android.gms.ads"));
  // A load that fails is left alone, so the count stays at the one start-up request. A failure to
  // show, by contrast, does reload.
  Seconds(5);
  EXPECT_EQ(sim().loadRequests("interstitial"), 1);
}

TEST_F(AdmobControllersTest, InterstitialShowsAndItsCloseSetsAdShownAndReloads) {
  Loaded();
  // A second reference keeps the old ad alive after the controller lets go of it, so that its
  // destroyed state can be examined.
  auto held = interstitial->_interstitialAd;
  interstitial->ShowInterstitialAd();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Showing interstitial ad."));
  ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_TRUE(mediation->AdShown);
  for (const char* line :
       {"Interstitial ad full screen content opened.", "Interstitial ad recorded an impression.",
        "Interstitial ad paid 12500 USD.", "Interstitial ad full screen content closed."})
    EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
  EXPECT_TRUE(held->destroyed());  // the old ad goes before the next load
  // The start-up load plus the one started by the close.
  EXPECT_EQ(sim().loadRequests("interstitial"), 2);
  ASSERT_EQ(attribution().reports().size(), 1u);
  EXPECT_EQ(*attribution().reports()[0].params.Find("ad_unit"), kAdmobInterstitial);
  // The log shows the raw 12500 micro-units, while the report carries 0.0125. The same
  // single-precision division is repeated here so that the exact comparison holds.
  EXPECT_EQ(attribution().reports()[0].revenue, static_cast<double>(12500.0f / 1000000.0f));
}

TEST_F(AdmobControllersTest, FailureToShowIsLoggedAndReloads) {
  Loaded();
  interstitial->ShowInterstitialAd();
  AdDisplay::Instance()->Finish(AdOutcome::Failed);
  EXPECT_TRUE(
      Logged(LogLevel::Error, "Interstitial ad failed to open full screen content with error : Code: 0"));
  // The flag stays clear because no ad was seen; otherwise the next app-open show would be
  // swallowed for nothing.
  EXPECT_FALSE(mediation->AdShown);
  EXPECT_EQ(sim().loadRequests("interstitial"), 2);
}

// AdShown works as a one-shot: the close sets it, the first app-open call clears it and shows
// nothing, and the second call opens the ad.
TEST_F(AdmobControllersTest, AppOpenRightAfterAnInterstitialClosedShowsNothingOnceAndThenShows) {
  Loaded();
  interstitial->ShowInterstitialAd();
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  ASSERT_TRUE(mediation->AdShown);
  appOpen->ShowAppOpenAd();
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_FALSE(mediation->AdShown);
  appOpen->ShowAppOpenAd();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Showing app open ad."));
  ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(AdDisplay::Instance()->format(), "app-open");
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // The app-open close also consumes the next opportunity, logging first.
  EXPECT_TRUE(mediation->AdShown);
  auto closed = Messages("App open ad full screen content closed.");
  EXPECT_EQ(closed.size(), 1u);
  // Start-up and the reload after the close. The swallowed call added no request.
  EXPECT_EQ(sim().loadRequests("app-open"), 2);
}

// Closing early pays nothing, yet it sets AdShown and reloads just as a watched ad reloads. The
// request count therefore goes 1, 2, 3 while the rewards go 0, 0, 1.
TEST_F(AdmobControllersTest, RewardedVideoRewardsOnlyWhenWatchedAndReloadsAfterEveryClose) {
  Loaded();
  int rewards = 0;
  rewarded->ShowRewardedAd([&] { ++rewards; });
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(mediation->AdShown);
  EXPECT_EQ(sim().loadRequests("rewarded"), 2);
  EXPECT_FALSE(Logged(LogLevel::Info, "Rewarded ad rewarded the user."));

  // The previous close has only started a load; showing before it completes would find no ad.
  ASSERT_TRUE(StepUntil([&] { return rewarded->IsAdmobRewardedAdAvailable(); }));
  rewarded->ShowRewardedAd([&] { ++rewards; });
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rewarded ad rewarded the user. Type: coins, amount: 10."));
  EXPECT_EQ(sim().loadRequests("rewarded"), 3);
}

TEST_F(AdmobControllersTest, RewardedInterstitialControllerRewardsThroughItsCallback) {
  Loaded();
  int rewards = 0;
  rewardedInter->ShowRewardedInterstitialAd([&] { ++rewards; });
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  // Checked without stepping time: this controller runs the callback during Finish, whereas
  // AdmobAdsManager delays its own by 100 ms.
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Rewarded interstitial ad rewarded the user. Type: coins, amount: 10."));
  EXPECT_EQ(sim().loadRequests("rewarded-interstitial"), 2);
}

// The second call finds the view already created and reuses it, but sends its own request and
// attaches handlers again. The single loaded banner therefore gives two lines and two revenue
// reports, against one entry in the trail.
TEST_F(AdmobControllersTest, BannerLoadedTwiceBeforeItLoadsHasOneViewAndTwoSetsOfHandlers) {
  BuildManagers();
  banner->LoadAd();
  banner->LoadAd();
  auto views = sim().LiveViews("banner");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->size(), admob::kBannerSize);
  EXPECT_EQ(views[0]->position(), admob::AdPosition::Top);
  EXPECT_EQ(LogCount("Creating banner view"), 1u);
  EXPECT_EQ(LogCount("Loading banner ad."), 2u);
  Seconds(1);
  EXPECT_EQ(Messages("Banner view loaded an ad with response : ").size(), 2u);
  EXPECT_EQ(LogCount("Banner view recorded an impression."), 2u);
  EXPECT_EQ(LogCount("Banner view paid 400 USD."), 2u);
  EXPECT_EQ(attribution().reports().size(), 2u);
  EXPECT_TRUE(banner->IsAdmobBannerAvailable());
  EXPECT_EQ(TrailCount("ad admob banner loaded"), 1u);
  // Loading alone leaves this false; the click below, which opens full-screen content, turns it
  // true.
  EXPECT_FALSE(banner->bannerShowing);

  sim().ClickBanner(*views[0]);
  EXPECT_TRUE(banner->bannerShowing);
  EXPECT_EQ(LogCount("Banner view was clicked."), 2u);
  EXPECT_EQ(LogCount("Banner view full screen content opened."), 2u);
}

TEST_F(AdmobControllersTest, BannerShowAndHideToggleTheViewAndTheBannerBar) {
  BuildManagers();
  // Showing does not create a view, and the bar stays down with it, so LoadAd has to come first.
  banner->ShowBanner();  // no view yet: nothing
  EXPECT_FALSE(bar->activeSelf());
  banner->LoadAd();
  Seconds(1);
  banner->HideBanner();
  EXPECT_FALSE(sim().LiveViews("banner")[0]->visible());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Hide banner view."));
  banner->ShowBanner();
  EXPECT_TRUE(sim().LiveViews("banner")[0]->visible());
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Show banner view."));
  banner->CreateBannerView();  // a new view replaces the old one
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Destroying banner view."));
  EXPECT_EQ(sim().LiveViews("banner").size(), 0u);  // not loaded yet: the simulator sees it at its load
  banner->LoadAd();
  // One and not two: the replaced view has left the simulator's list.
  EXPECT_EQ(sim().LiveViews("banner").size(), 1u);
}

// The first call creates the view and requests an ad. The "Admob React Banner" line marks the
// other path, taken when a view already exists, so it is absent at first and appears on the second
// call.
TEST_F(AdmobControllersTest, ShowMRecLoadsFirstAndShowsOnTheNextCall) {
  BuildManagers();
  mrec->ShowMRec();
  auto views = sim().LiveViews("mrec");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->size(), admob::kMediumRectangleSize);
  EXPECT_EQ(views[0]->position(), admob::AdPosition::BottomLeft);
  EXPECT_EQ(LogCount("Loading MRec ad."), 1u);
  EXPECT_EQ(LogCount("Admob React Banner"), 0u);
  Seconds(1);
  EXPECT_EQ(TrailCount("ad admob mrec show"), 1u);  // a loaded view shows by itself
  mrec->HideMRec();
  EXPECT_EQ(TrailCount("ad admob mrec hide"), 1u);
  mrec->ShowMRec();
  EXPECT_EQ(LogCount("Admob React Banner"), 1u);
  EXPECT_EQ(LogCount("Loading MRec ad."), 1u);
  EXPECT_TRUE(views[0]->visible());
  // One show came from the load and one from the second call; the hide between them is counted
  // separately.
  EXPECT_EQ(TrailCount("ad admob mrec show"), 2u);
  EXPECT_FALSE(mrec->IsAdmobMrecAvailable());
}

TEST_F(AdmobControllersTest, PaidEventWithoutTheAdmobManager) {
  Loaded();
  // Removed after loading, because the wrapper is what starts the first loads; the ads already
  // held can still be shown without it.
  world->Destroy(wrapper);
  Steps(1);
  ASSERT_FALSE(AdmobManagerWrapper::Instance());
  auto& design = World::Get().System<DesignEventSimulator>();

  // App-open: its paid line and nothing else.
  appOpen->ShowAppOpenAd();
  // Cleared after the show so that the error count covers the app-open close and its paid event
  // alone.
  log.Clear();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "App open ad paid 8000 USD."));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(design.events().empty());

  // The other formats: the missing manager is an error inside the guarded block.
  const std::string error = "AdValueError: the AdMob manager (AdmobManagerWrapper) is missing";
  interstitial->ShowInterstitialAd();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // No callback is needed, since the ad is closed before any reward is earned.
  rewarded->ShowRewardedAd(nullptr);
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  banner->LoadAd();
  // The banner's paid event comes with its load, so time has to pass before it can be counted.
  Seconds(1);
  // One each for the interstitial, the rewarded video and the banner; app open adds none.
  EXPECT_EQ(LogCount(error), 3u);
  ASSERT_EQ(design.events().size(), 3u);
  for (auto& e : design.events()) {
    EXPECT_EQ(e.kind, DesignRecord::Kind::Error);
    EXPECT_EQ(e.severity, ErrorSeverity::Debug);
    EXPECT_EQ(e.message, error);
  }
  // The error is raised before anything is handed to attribution, so none of the four ads leaves a
  // revenue report.
  EXPECT_TRUE(attribution().reports().empty());
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Interstitial ad full screen content closed."));  // the rest goes on
}

TEST_F(AdmobControllersTest, ControllerGoneBeforeItsLoadCompletesIgnoresIt) {
  BuildManagers();
  // Initialisation is the moment the loads are requested, so the interstitial's load is still
  // pending when its object is destroyed on the next line.
  ASSERT_TRUE(StepUntil([&] { return wrapper->Initialized; }));
  world->Destroy(interstitial->gameObject());
  Seconds(1);
  EXPECT_FALSE(Logged(LogLevel::Info, "Interstitial ad loaded"));
  // The control: a load whose controller is still there completes in the same second, so the
  // missing interstitial line is due to the destroyed object.
  EXPECT_TRUE(Logged(LogLevel::Info, "Rewarded ad loaded"));
}

TEST_F(AdmobControllersTest, AppOpenWhenLoadedAsksForTheStartAdFromTheSecondLaunchOn) {
  AddRemoteConfig({{P::UseAdmobAppOpen, true}});
  BuildManagers();
  // Launches are imitated by running the routine twice in one world; the firstTime preference is
  // what tells the second run from the first.
  for (int launch : {1, 2}) {
    SCOPED_TRACE(launch);
    // Emptied for each run so that the comparison below sees the calls of that run alone.
    gate->calls.clear();
    appOpen->StartRoutine(appOpen->ShowAppOpenWhenItIsLoaded());
    ASSERT_TRUE(StepUntil([&] { return appOpen->AppOpenLoaded; }));
    // The routine needs a frame or so to notice the loaded flag. On the second run the flag is
    // already true, and the wait above may pass no time at all.
    Steps(2);
    EXPECT_EQ(Prefs::GetInt("firstTime", 0), 1);
    EXPECT_EQ(gate->calls, launch == 1 ? std::vector<std::string>{}
                                       : std::vector<std::string>{"ShowAppOpen CanShowAppOpenOnStart"});
  }
}

}  // namespace
}  // namespace freeride
