/*
 * Loads the persistent managers object from scene JSON, with its ids drawn from a settings block,
 * and checks the result as a whole. Boot puts the settings into the World, loads the scene and
 * then adds the remote configuration store; both tests start with it. The first test follows
 * settings and object paths into the components' fields and waits for both networks to initialize.
 * The second shows ads of every format and then searches the log, the trail and the files on disk
 * for the SDK key, and the first two for ad unit ids as well. Expected values come from the same
 * parsed settings, so no id is repeated in the checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/ad_network_test_support.h"
#include "ads/admob/admob_ads_manager.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/sdk/analytics/analytics_test_support.h"
#include "platform/sdk/analytics/attribution_service.h"
#include "platform/ui/button.h"
#include "services/firebase_analytics.h"

namespace freeride {
namespace {

using P = AD_Placeholders;

// The settings and the persistent managers object as the splash scene authors them.
const char* kSettings = R"({
  "ads": {
    "adType": "LiveAds",
    "platformName": "AppLovin",
    "mediation": {
      "sdkKey": "FRSIM-7c1e9b4d2a6f8035e1d7c9b3a5f20486d1c3e5a7b9f1d3c5e7a9b1d3f5e7c9a1b3d5",
      "interstitial": "3f9a2c4e8b1d7a60",
      "rewarded": "5b7d9f1a3c5e7092",
      "banner": "8e0a2c4f6b8d0e13",
      "mrec": "c4e6a8b0d2f41357",
      "appOpen": "1d3f5a7c9e0b2468"
    },
    "admob": {
      "appOpen": "ca-app-pub-4815162342000000/1100000001",
      "interstitial": "ca-app-pub-4815162342000000/1100000002",
      "rewarded": "ca-app-pub-4815162342000000/1100000003",
      "rewardedInterstitial": "ca-app-pub-4815162342000000/1100000004",
      "banner": "ca-app-pub-4815162342000000/1100000005",
      "mrec": "ca-app-pub-4815162342000000/1100000006"
    }
  }
})";
// One entry for a scene's "objects" array; Boot adds the wrapping. A {"setting": ...} value names
// a dotted path into the settings, so "ads.mediation.interstitial" fills InterID with the string
// under ads, mediation, interstitial. Object fields hold full paths from the root, so renaming or
// moving a child means changing each path that leads to it, including the button's onClick target.
const char* kManagers = R"({
  "name": "Managers",
  "components": [
    {
      "type": "AdsManagerWrapper",
      "adType": {"setting": "ads.adType"},
      "SdkKey": {"setting": "ads.mediation.sdkKey"},
      "InterID": {"setting": "ads.mediation.interstitial"},
      "RewardedID": {"setting": "ads.mediation.rewarded"},
      "BannerID": {"setting": "ads.mediation.banner"},
      "RectBannerID": {"setting": "ads.mediation.mrec"},
      "AppOpenID": {"setting": "ads.mediation.appOpen"},
      "adPlatformName": {"setting": "ads.platformName"},
      "_log": null,
      "useNoInternetPopup": true,
      "BannerBar": "Managers/AdsCanvas/BannerBar",
      "NoInternetPanel": "Managers/AdsCanvas/NoInternetPanel",
      "NoInternetPanelCloseButton": "Managers/AdsCanvas/NoInternetPanel/NoInternetCloseButton",
      "CappingTime": 30
    },
    {
      "type": "AdmobManagerWrapper",
      "AppOpenController": "Managers/AdmobControllers/AppOpenController",
      "bannerController": "Managers/AdmobControllers/BannerController",
      "MediumRectBannerController": "Managers/AdmobControllers/MediumRectBannerController",
      "InterstitialController": "Managers/AdmobControllers/InterstitialController",
      "RewardedVideoController": "Managers/AdmobControllers/RewardedVideoController",
      "RewardedInterstitialController": "Managers/AdmobControllers/RewardedInterstitialController"
    },
    {
      "type": "AdmobAdsManager",
      "AdsType": {"setting": "ads.adType"},
      "admobRewardedInterstitialId": {"setting": "ads.admob.rewardedInterstitial"}
    }
  ],
  "children": [
    {
      "name": "AdmobControllers",
      "children": [
        {"name": "AppOpenController", "components": [{"type": "AppOpenController", "AppOpenId": {"setting": "ads.admob.appOpen"}}]},
        {"name": "InterstitialController", "components": [{"type": "InterstitialController", "InterstitalID": {"setting": "ads.admob.interstitial"}}]},
        {"name": "RewardedVideoController", "components": [{"type": "RewardedVideoController", "RewardedID": {"setting": "ads.admob.rewarded"}}]},
        {"name": "RewardedInterstitialController", "components": [{"type": "RewardedInterstitialController", "RewardedInitID": {"setting": "ads.admob.rewardedInterstitial"}}]},
        {"name": "BannerController", "components": [{"type": "bannerController", "BannerId": {"setting": "ads.admob.banner"}}]},
        {"name": "MediumRectBannerController", "components": [{"type": "MediumRectBannerController", "MRecId": {"setting": "ads.admob.mrec"}}]}
      ]
    },
    {
      "name": "AdsCanvas",
      "layer": "UI",
      "components": [{"type": "Canvas", "sortingOrder": 100}, {"type": "RectTransform", "stretch": true}],
      "children": [
        {
          "name": "BannerBar",
          "active": false,
          "layer": "UI",
          "components": [
            {"type": "RectTransform", "rect": [0, 980, 1920, 100]},
            {"type": "Image", "color": [0, 0, 0, 0.6], "raycastTarget": false}
          ]
        },
        {
          "name": "NoInternetPanel",
          "active": false,
          "layer": "UI",
          "components": [
            {"type": "RectTransform", "stretch": true},
            {"type": "Image", "color": [0, 0, 0, 0.85]}
          ],
          "children": [
            {
              "name": "NoInternetText",
              "layer": "UI",
              "components": [
                {"type": "RectTransform", "rect": [560, 540, 800, 120]},
                {"type": "Text", "text": "No internet connection. Please check your network.", "color": [1, 1, 1, 1]}
              ]
            },
            {
              "name": "NoInternetCloseButton",
              "layer": "UI",
              "components": [
                {"type": "RectTransform", "rect": [860, 360, 200, 80]},
                {"type": "Image", "color": [1, 1, 1, 1]},
                {"type": "Button", "onClick": [{"target": "Managers/AdsCanvas/NoInternetPanel", "op": "SetActive", "arg": false}]}
              ]
            }
          ]
        }
      ]
    }
  ]
})";

// Adds the authored scene to the shared fixture. Each test calls Boot itself, because the World's
// data directory can only be chosen before the World is built.
class AdNetworksSceneTest : public ads_test::AdNetworkTest {
 protected:
  void Boot(const std::filesystem::path& dataDir = {}) {
    // With a directory given, the fixture's World is replaced by one that keeps its data there.
    // The old World is destroyed before the new one is built, and the gate is installed again
    // after it, in the same order as in the fixture's constructor.
    if (!dataDir.empty()) {
      world.reset();
      WorldOptions o;
      o.dataDir = dataDir;
      world = std::make_unique<World>(std::move(o));
      gate = &RecordingAdGate::Install();
    }
    settings = Json::parse(kSettings);
    // Has to come before the scene is loaded, since the managers' fields refer to these settings.
    world->SetSetting("ads", settings["ads"]);
    world->LoadSceneFromJson("Splash", std::string(R"({"objects": [)") + kManagers + "]}", "Splash.json");
    AddRemoteConfig();
  }
  // The ad unit ids of both networks, five from mediation and six from admob. The SDK key sits
  // among the mediation entries but is left out, because the second test holds it to a stricter
  // rule.
  std::vector<std::string> Identifiers() const {
    std::vector<std::string> ids;
    for (auto* network : {"mediation", "admob"})
      for (auto& [key, value] : settings["ads"][network].items())
        if (key != "sdkKey") ids.push_back(value.get<std::string>());
    return ids;
  }
  std::string Key() const { return settings["ads"]["mediation"]["sdkKey"].get<std::string>(); }

  // Empty until Boot parses kSettings; Identifiers and Key read from it, so they need Boot first.
  Json settings;
};

// Covers the three ways the scene data reaches a component: setting references, object paths and
// the button's authored action. The pointers are asserted before they are followed, so a broken
// path ends the test with a failure instead of a crash.
TEST_F(AdNetworksSceneTest, TheManagersObjectWiresEveryManagerAndControllerFromTheSettings) {
  Boot();
  auto* m = AdsManagerWrapper::Instance();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->adType, AdsType::LiveAds);
  EXPECT_EQ(m->SdkKey, Key());
  EXPECT_EQ(m->InterID, settings["ads"]["mediation"]["interstitial"]);
  EXPECT_EQ(m->adPlatformName, "AppLovin");
  EXPECT_EQ(m->gameObject()->scene(), 0);  // survives scene loads
  auto* admob = AdmobManagerWrapper::Instance();
  ASSERT_TRUE(admob);
  ASSERT_TRUE(admob->AppOpenController && admob->bannerController && admob->MediumRectBannerController &&
              admob->InterstitialController && admob->RewardedVideoController &&
              admob->RewardedInterstitialController);
  // These ids pass through two links: the wrapper's path finds the controller's object, and that
  // controller's own setting reference supplies the id.
  EXPECT_EQ(admob->InterstitialController->InterstitalID, settings["ads"]["admob"]["interstitial"]);
  EXPECT_EQ(admob->MediumRectBannerController->MRecId, settings["ads"]["admob"]["mrec"]);
  ASSERT_TRUE(AdmobAdsManager::Instance());
  EXPECT_EQ(AdmobAdsManager::Instance()->admobRewardedInterstitialId,
            settings["ads"]["admob"]["rewardedInterstitial"]);

  // The no-internet panel closes with its button while the flexible check lets it.
  m->EnableDisableNoInternetPopup(true);
  // The panel and its button are authored under an inactive object, so this also shows that paths
  // resolve to inactive objects.
  ASSERT_TRUE(m->NoInternetPanel && m->NoInternetPanelCloseButton);
  EXPECT_EQ(m->NoInternetPanel->name(), "NoInternetPanel");
  EXPECT_EQ(m->BannerBar->name(), "BannerBar");
  // Click has to report success, which rules out a panel that is hidden for some other reason than
  // a working button.
  ASSERT_TRUE(m->NoInternetPanelCloseButton->GetComponent<Button>()->Click());
  EXPECT_FALSE(m->NoInternetPanel->activeSelf());

  // Initialization takes frames to finish, so the three flags are awaited together, within
  // StepUntil's default of 600 frames.
  ASSERT_TRUE(StepUntil([&] {
    return m->InitSucceded && admob->Initialized && AdmobAdsManager::Instance()->isAdmobInitialized;
  }));
}

// Drives both networks through loads, shows, payments and failures, then searches everything that
// was recorded. The key may appear nowhere; an ad unit id may appear in the trail's two kinds of
// revenue record but not in the log.
TEST_F(AdNetworksSceneTest, TheSdkKeyNeverLeavesTheGameAndAdUnitsOnlyReachTheRevenueRecords) {
  analytics_test::TempDir dir;
  Boot(dir.path());
  // Set through the returned reference, in place of running the analytics start-up.
  FirebaseAnalytics::isInitialized() = true;
  auto* m = AdsManagerWrapper::Instance();
  auto* admob = AdmobManagerWrapper::Instance();
  auto* rewardedInter = AdmobAdsManager::Instance();
  // The shows below need loaded ads, so all seven full-screen formats are awaited first: three
  // from mediation and four from admob. Banners and rectangles are not part of the wait.
  ASSERT_TRUE(StepUntil([&] {
    return m->isInterStitialAvailable() && m->IsRewardedVideoAvailable() && m->isAppOpenReady() &&
           admob->InterstitialController->IsAdmobInterstitialAvailable() &&
           admob->RewardedVideoController->IsAdmobRewardedAdAvailable() &&
           admob->AppOpenController->IsAppOpenAvailable() && rewardedInter->IsRewardedInterstitialAdReady();
  }));
  // Every format of both networks shows and pays; some fail on the way.
  m->ShowInterstitial();
  // Ends the showing that is on screen. Each full-screen ad is finished before the next one is
  // shown, so every outcome belongs to the show call just above it.
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  m->ShowRewardedVideo([] {});
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  m->ShowAppOpen();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  // Banners and rectangles have no outcome to finish; they stay up while the rest of the sequence
  // runs.
  m->ShowBanner(BannerPosition::TopCenter);
  m->ShowRectBanner(BannerPosition::BottomLeft);
  admob->InterstitialController->ShowInterstitialAd();
  // A failed showing, so the messages of that path are among the lines searched below.
  AdDisplay::Instance()->Finish(AdOutcome::Failed);
  admob->RewardedVideoController->ShowRewardedAd([] {});
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  admob->AppOpenController->ShowAppOpenAd();
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  rewardedInter->ShowRewardedInterstitialAd([] {}, [] {}, nullptr);
  AdDisplay::Instance()->Finish(AdOutcome::Watched);
  admob->bannerController->LoadAd();
  admob->MediumRectBannerController->ShowMRec();
  // Interstitial requests of both networks go unfilled from here on, so a load that asks during
  // the next three seconds fails and its messages are searched too.
  AdFill::Set("admob", "interstitial", false);
  AdFill::Set("mediation", "interstitial", false);
  Seconds(3);
  // The searches below would pass on empty output; these lower bounds make sure that revenue was
  // reported and events were recorded first.
  ASSERT_GE(World::Get().System<AttributionSimulator>().reports().size(), 9u);
  ASSERT_GE(World::Get().System<AnalyticsSimulator>().events().size(), 5u);

  const std::string key = Key();
  // The log has no exception for revenue: neither the key nor any of the eleven ids may appear in
  // a message. The offending message is printed on failure.
  for (auto& l : log.lines()) {
    EXPECT_EQ(l.message.find(key), std::string::npos) << l.message;
    for (auto& id : Identifiers()) EXPECT_EQ(l.message.find(id), std::string::npos) << l.message;
  }
  // The key is checked on every trail line, before the exception for revenue records is worked
  // out, so that exception never covers it.
  for (auto& line : trail.lines()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    // Decided by how the line begins, trailing space included. A line starting "analytics
    // ad_impression " may carry the banner id; the same id in a line starting "analytics
    // ad_impression_failed " fails the test.
    bool revenueRecord =
        line.starts_with("attribution af_ad_revenue ") || line.starts_with("analytics ad_impression ");
    for (auto& id : Identifiers()) EXPECT_TRUE(line.find(id) == std::string::npos || revenueRecord) << line;
  }
  // Counts the files actually read, so the search can't pass on an empty directory.
  size_t files = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Opened as binary so the bytes are searched unchanged, whatever the file's format. Only the
    // key is looked for here, not the ad unit ids.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(key), std::string::npos) << entry.path();
  }
  EXPECT_GE(files, 2u);
}

}  // namespace
}  // namespace freeride
