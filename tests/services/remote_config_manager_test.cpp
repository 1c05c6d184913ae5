/*
 * Tests a store of remote settings whose values come from three layers: the list authored in the
 * scene, the values saved in preferences, and those fetched from a service. Loading the scene
 * wakes the store with authored values, its first frame loads the saved ones, and a completed
 * fetch then updates both memory and preferences. Launch models one run of the game, so several
 * launches on one data directory show what survives a restart. The simulated service and the
 * online flag decide whether a fetch succeeds, fails or is never sent.
 */
#include "services/remote_config_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/sdk/remoteconfig/remote_config_test_support.h"
#include "services/remote_config_registration.h"

namespace freeride {
namespace {

using P = AD_Placeholders;
using rc_test::StepUntil;

// The game's authored list: one entry of the type each identifier is read as.
const char* kAuthoredList = R"([
  {"placeholderName": "HideAllAds", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "CanShowAppOpen", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowAppOpenOnStart", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowAppOpenOnResume", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowBanner", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowInterstitial", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowRewarded", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowAdaptiveBanner", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowUpdatePanel", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "CurrentVersion", "variableType": "StringType", "stringValue": "1.0"},
  {"placeholderName": "UseNoInternetPopup", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "FlexibleNetworkCheck", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "UseAdmobAppOpen", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "CanShowRewardedInterstitial", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "UseAdmobBanner", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "UseAdmobAdaptive", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "UseAdmobInterstitial", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "UseAdmobRewarded", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "RateUsTimer", "variableType": "IntegerType", "integerValue": 120},
  {"placeholderName": "InGameAd", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "GamesAdTimer", "variableType": "IntegerType", "integerValue": 60},
  {"placeholderName": "TimeBaseAd", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "AdTime", "variableType": "IntegerType", "integerValue": 180}
])";

// Builds a one-object scene around the given list, which is pasted in as raw JSON and so must be a
// valid array. The object name can be changed to tell a second store from the first.
std::string Scene(const std::string& list, const std::string& objectName = "RemoteConfigManager") {
  return R"({"objects": [{"name": ")" + objectName +
         R"(", "components": [{"type": "RemoteConfigManager", "remoteConfigVariables": )" + list + "}]}]}";
}

// One launch of the game: a World on a data directory that outlives it, with the store loaded from the
// splash scene. Destroying it ends the process as a kill would (nothing saved on the way out).
class Launch {
 public:
  Launch(const std::filesystem::path& data, const std::filesystem::path& assets,
         const std::string& list = kAuthoredList) {
    WorldOptions o;
    o.dataDir = data;
    o.assetsDir = assets;
    // The preferences open on the same directory as the data, which is how a later Launch sees
    // what an earlier one saved.
    o.prefs = SqlitePrefStore::Open(data);
    world = std::make_unique<World>(std::move(o));
    // Loading the scene wakes the store, so store() is usable before the first Step. Start has not
    // run by then, and the values are still the authored ones.
    world->LoadSceneFromJson("Splash", Scene(list), "Splash.json");
  }
  ~Launch() { world->Abandon(); }
  RemoteConfigManager& store() { return *RemoteConfigManager::Instance(); }
  // Runs frames until a fetch was applied (the store logs "RemoteConfigInIt").
  bool UntilApplied(LogCapture& log, size_t times = 1) {
    // Counts the messages in the log since it was created or cleared, not since this call, so
    // waiting for a further fetch on the same log needs a higher count. The log must exist before
    // the frames that apply the fetch.
    return StepUntil(*world, [&] {
      size_t n = 0;
      for (auto& l : log.lines()) n += l.message == "RemoteConfigInIt";
      return n >= times;
    });
  }

  std::unique_ptr<World> world;
};

// The same count as in UntilApplied but without running frames, for checking that no further fetch
// was applied.
size_t Applied(const LogCapture& log) {
  size_t n = 0;
  for (auto& l : log.lines()) n += l.message == "RemoteConfigInIt";
  return n;
}

class RemoteConfigManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rc_test::ResetHostWideState();
    RegisterRemoteConfigComponents(*ComponentRegistry::Instance());
    // The lambda reads online whenever the service asks, so a test can change the flag between
    // launches without registering the check again.
    RemoteConfigService::SetDefaultConnectivityCheck([this] { return online; });
  }
  void TearDown() override { rc_test::ResetHostWideState(); }
  RemoteConfigSimulator& sim() { return *RemoteConfigSimulator::Instance(); }

  bool online = true;
  rc_test::TempDir data, assets;
};

TEST_F(RemoteConfigManagerTest, FetchedBeatsStoredBeatsAuthored) {
  // An earlier fetch stored 45 s and HideAllAds as 1.
  {
    // The inner scope releases this handle before Launch opens its own store on the same
    // directory.
    auto prefs = SqlitePrefStore::Open(data.path());
    prefs->SetInt("RateUsTimer", 45);
    prefs->SetInt("HideAllAds", 1);
    ASSERT_TRUE(prefs->Save());
  }
  sim().Publish({{"RateUsTimer", 30}, {"HideAllAds", false}, {"AdTime", 200}});
  LogCapture log;
  Launch launch(data.path(), assets.path());
  auto& store = launch.store();
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 120);  // authored, before Start
  launch.world->Step();                                               // Start: the stored values load at once
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 45);
  EXPECT_TRUE(store.GetRemoteConfigBoolValue(P::HideAllAds));    // 1 reads as true before any fetch
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 180);  // nothing stored: authored
  EXPECT_FALSE(store.isInitialized);

  ASSERT_TRUE(launch.UntilApplied(log));
  EXPECT_TRUE(store.isInitialized);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 30);
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::HideAllAds));
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 200);
  EXPECT_EQ(launch.world->prefs().GetInt("RateUsTimer", -1), 30);
  // The default of -1 tells a stored 0, which is how a false switch is saved, from a key that was
  // never stored.
  EXPECT_EQ(launch.world->prefs().GetInt("HideAllAds", -1), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RemoteConfigInIt"));
}

TEST_F(RemoteConfigManagerTest, FirstLaunchOfflineKeepsAuthoredValuesThroughTheFailedFetch) {
  online = false;
  sim().Publish({{"RateUsTimer", 30}});
  LogCapture log;
  Launch launch(data.path(), assets.path());
  auto& store = launch.store();
  launch.world->Step();
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 120);
  EXPECT_TRUE(store.GetRemoteConfigBoolValue(P::CanShowBanner));
  // No connection: no sign-in, but the store still subscribes and asks. The failure it hears brings no
  // values, not even cached ones: the authored values stay, and nothing is stored over them.
  ASSERT_TRUE(launch.UntilApplied(log));
  // The service was never contacted, yet the fetch counts as applied: the failure itself is
  // delivered to the store, which then marks itself initialized.
  EXPECT_EQ(sim().fetchCount(), 0);
  EXPECT_TRUE(store.isInitialized);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 120);
  EXPECT_TRUE(store.GetRemoteConfigBoolValue(P::CanShowBanner));
  EXPECT_EQ(store.GetRemoteConfigStringValue(P::CurrentVersion), "1.0");
  // Storing the authored 120 would make it look like a fetched value on later launches and hide a
  // changed authored default.
  EXPECT_FALSE(launch.world->prefs().HasKey("RateUsTimer"));
}

TEST_F(RemoteConfigManagerTest, FailedFetchWithoutACacheKeepsTheStoredValues) {
  // RateUsTimer and AdTime differ from the authored 120 and 180, so falling back to the authored
  // list would show up in the checks below.
  sim().Publish({{"AdTime", 45}, {"RateUsTimer", 70}, {"CanShowInterstitial", true}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
  }
  // The cache is gone (deleted, or moved by an update) and the service fails, or the device is offline.
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "service failing");
    std::filesystem::remove(data.path() / RemoteConfigService::kCacheFile);
    online = !offline;
    // One cause at a time: in the first pass the device is online and the service fails, in the
    // second the service would answer but the device is offline.
    sim().SetFail(!offline);
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
    auto& store = launch.store();
    EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 45);
    EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 70);
    EXPECT_TRUE(store.GetRemoteConfigBoolValue(P::CanShowInterstitial));
    // The saved copies are checked too, because a failed fetch that wrote zeros or authored values
    // would do its damage at the next launch.
    EXPECT_EQ(launch.world->prefs().GetInt("AdTime", -1), 45);
    EXPECT_EQ(launch.world->prefs().GetInt("RateUsTimer", -1), 70);
    EXPECT_EQ(launch.world->prefs().GetInt("CanShowInterstitial", -1), 1);
  }
}

// A fetch accepted into the store whose cache write failed: an offline launch must not apply the cache
// of the fetch before, which would turn a kill switch the newer fetch set back off.
TEST_F(RemoteConfigManagerTest, CacheOlderThanTheStoredValuesIsNeverApplied) {
  sim().Publish({{"HideAllAds", false}, {"AdTime", 45}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
  }
  // Something the cache's temporary file cannot replace: its write fails as on a full disk.
  const auto tmp = data.path() / (std::string(RemoteConfigService::kCacheFile) + ".tmp");
  // A directory with something in it takes the temporary file's path, so the cache can neither
  // create the file there nor clear the path with a plain remove.
  std::filesystem::create_directories(tmp / "inside");
  sim().Publish({{"HideAllAds", true}, {"AdTime", 90}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
    EXPECT_TRUE(log.ContainsText("Could not write the remote config cache"));
    // Preferences now hold the newer values (true, 90) while the cache on disk is still from the
    // first fetch (false, 45).
    EXPECT_EQ(launch.world->prefs().GetInt("HideAllAds", -1), 1);
  }
  online = false;
  LogCapture log;
  Launch launch(data.path(), assets.path());
  ASSERT_TRUE(launch.UntilApplied(log));
  // Applying the old cache would give false and 45 here and would also overwrite the stored
  // switch.
  EXPECT_TRUE(launch.store().GetRemoteConfigBoolValue(P::HideAllAds));
  EXPECT_EQ(launch.store().GetRemoteConfigIntegerValue(P::AdTime), 90);
  EXPECT_EQ(launch.world->prefs().GetInt("HideAllAds", -1), 1);
}

TEST_F(RemoteConfigManagerTest, FetchedValueOfTheWrongTypeKeepsTheCurrentValueWithAWarning) {
  // This first launch gives the keys valid current values, stored in preferences, for the bad
  // fetch to leave in place.
  sim().Publish({{"AdTime", 45}, {"RateUsTimer", 70}, {"GamesAdTimer", 30}, {"InGameAd", false}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
  }
  // Beyond 32 bits, a fraction, a string, a number for a switch; a key that is gone still falls back.
  sim().Publish({{"AdTime", 4294967296LL}, {"RateUsTimer", 1.5}, {"GamesAdTimer", "30"}, {"InGameAd", 1}});
  LogCapture log;
  Launch launch(data.path(), assets.path());
  ASSERT_TRUE(launch.UntilApplied(log));
  auto& store = launch.store();
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 45);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 70);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::GamesAdTimer), 30);
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::InGameAd));
  // A missing key is handled differently from a bad one: the authored value is true, and the
  // absent key still turns the switch off.
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::CanShowBanner));  // missing on the service
  EXPECT_EQ(launch.world->prefs().GetInt("AdTime", -1), 45);
  EXPECT_EQ(launch.world->prefs().GetInt("RateUsTimer", -1), 70);
  // The warnings prove the rejection where the value alone cannot: GamesAdTimer reads 30 whether
  // the string \"30\" was refused or converted.
  for (const char* key : {"'AdTime' is not a 32-bit integer", "'RateUsTimer' is not a 32-bit integer",
                          "'GamesAdTimer' is not a 32-bit integer", "'InGameAd' is not a bool"})
    EXPECT_TRUE(log.ContainsText(key)) << key;
}

TEST_F(RemoteConfigManagerTest, KeyMissingOnTheServiceTurnsSwitchOffAndTimerZeroAndIsStored) {
  // The values the build ships for the simulated service.
  std::ifstream in(std::filesystem::path(FREERIDE_ASSETS_DIR) / "remote-config.json");
  Json published = Json::parse(in);
  // Both keys have authored values other than zero (true and 60), so the false and 0 expected
  // below can come only from the keys being absent in a successful fetch.
  published.erase("CanShowBanner");
  published.erase("GamesAdTimer");
  sim().Publish(published);
  LogCapture log;
  Launch launch(data.path(), assets.path());
  ASSERT_TRUE(launch.UntilApplied(log));
  auto& store = launch.store();
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::CanShowBanner));
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::GamesAdTimer), 0);
  // The fallback is written to preferences as well, so it also holds on the next launch before a
  // fetch arrives.
  EXPECT_EQ(launch.world->prefs().GetInt("CanShowBanner", -1), 0);
  EXPECT_EQ(launch.world->prefs().GetInt("GamesAdTimer", -1), 0);
  // The rest of the shipped values read back as published, with no type warnings: the asset and the
  // authored list agree.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(store.GetRemoteConfigBoolValue(P::CanShowInterstitial));
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 180);
  EXPECT_EQ(store.GetRemoteConfigStringValue(P::CurrentVersion), "1.0");
}

TEST_F(RemoteConfigManagerTest, JsonValuesAreNeverStoredAndStartFromTheAuthoredTextAfterARestart) {
  // The list gives the two identifiers other types than the game's own list does, since the type
  // is set by the authored entry. It leaves the remaining identifiers out.
  std::string list = R"([
    {"placeholderName": "CurrentVersion", "variableType": "JsonType", "jsonValue": "{\"v\":1}"},
    {"placeholderName": "AdTime", "variableType": "FloatType", "floatValue": 1.5}
  ])";
  sim().Publish({{"CurrentVersion", {{"v", 2}}}, {"AdTime", 2.5}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path(), list);
    ASSERT_TRUE(launch.UntilApplied(log));
    // The service publishes a JSON object, and the store hands it back as compact text.
    EXPECT_EQ(launch.store().GetRemoteConfigJsonValue(P::CurrentVersion), R"({"v":2})");
    EXPECT_FLOAT_EQ(launch.store().GetRemoteConfigFloatValue(P::AdTime), 2.5f);
    EXPECT_FALSE(launch.world->prefs().HasKey("CurrentVersion"));
    EXPECT_FLOAT_EQ(launch.world->prefs().GetFloat("AdTime", -1), 2.5f);
  }
  sim().SetFail(true);
  sim().Publish(Json::object());
  LogCapture log;
  Launch launch(data.path(), assets.path(), list);
  // One frame runs Start, which loads the stored values. The JSON text returns to the authored
  // version 1 as nothing was stored for it, while the float comes back as the stored 2.5 rather
  // than the authored 1.5.
  launch.world->Step();
  EXPECT_EQ(launch.store().GetRemoteConfigJsonValue(P::CurrentVersion), R"({"v":1})");
  EXPECT_FLOAT_EQ(launch.store().GetRemoteConfigFloatValue(P::AdTime), 2.5f);
  // A stored string under a JSON key is read back.
  launch.world->prefs().SetString("CurrentVersion", R"({"v":3})");
  // Reads the preferences again on demand, so a value changed there takes effect without a fetch
  // or a restart.
  launch.store().UpdateRemoteConfigVariableValues();
  EXPECT_EQ(launch.store().GetRemoteConfigJsonValue(P::CurrentVersion), R"({"v":3})");
}

TEST_F(RemoteConfigManagerTest, CustomBoolTakesEffectAtOnceAndSurvivesARestartUntilTheNextFetch) {
  sim().Publish({{"HideAllAds", false}});
  {
    LogCapture log;
    Launch launch(data.path(), assets.path());
    ASSERT_TRUE(launch.UntilApplied(log));
    // Launch ends without saving on the way out, so the override survives only if this call has
    // already written it to disk.
    launch.store().SetCustomBoolPlaceholder(P::HideAllAds, true);
    EXPECT_TRUE(launch.store().GetRemoteConfigBoolValue(P::HideAllAds));
  }
  LogCapture log;
  Launch launch(data.path(), assets.path());
  launch.world->Step();
  EXPECT_TRUE(launch.store().GetRemoteConfigBoolValue(P::HideAllAds));
  ASSERT_TRUE(launch.UntilApplied(log));
  // The service still publishes false, and a successful fetch replaces the override: it lasts
  // until then, not for good.
  EXPECT_FALSE(launch.store().GetRemoteConfigBoolValue(P::HideAllAds));
}

TEST_F(RemoteConfigManagerTest, FailedSignInMakesNoFetchAndLeavesTheStartUpToBeRunAgain) {
  sim().Publish({{"AdTime", 200}});
  sim().SetFailSignIn(true);
  LogCapture log;
  Launch launch(data.path(), assets.path());
  launch.world->StepFrames(30);
  auto& store = launch.store();
  EXPECT_FALSE(store.isInitialized);
  EXPECT_EQ(sim().fetchCount(), 0);
  // A failed sign-in leaves no handler subscribed. One left behind would make a later successful
  // run apply its fetch twice.
  EXPECT_EQ(RemoteConfigService::Instance()->FetchCompleted.size(), 0u);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 180);
  // Said once, with the reason, though the start-up ran again and failed the same way.
  store.InitializeAfterInternet();
  launch.world->StepFrames(30);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].message.find("fetch failed: anonymous sign-in refused"), std::string::npos)
      << log.lines()[0].message;

  sim().SetFailSignIn(false);
  store.InitializeAfterInternet();
  ASSERT_TRUE(launch.UntilApplied(log));
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 200);
  // The two failed runs sent no request, so this is the first fetch to reach the service.
  EXPECT_EQ(sim().fetchCount(), 1);

  // Once applied, asking again does nothing.
  store.InitializeAfterInternet();
  launch.world->StepFrames(30);
  EXPECT_EQ(sim().fetchCount(), 1);
}

// Each run adds its own subscription and its own fetch, and each fetch is heard by both
// subscriptions: 2 * 2 = 4 applications. Applying a fetch must therefore be repeatable without
// changing the result.
TEST_F(RemoteConfigManagerTest, TwoStartUpRunsApplyEveryFetchTwiceToTheSameResult) {
  sim().Publish({{"AdTime", 200}, {"InGameAd", false}});
  LogCapture log;
  Launch launch(data.path(), assets.path());
  auto& store = launch.store();
  launch.world->Step();                      // the first run starts
  store.InitializeAfterInternet();           // nothing applied yet: a second run
  ASSERT_TRUE(launch.UntilApplied(log, 4));  // two fetches, each heard by two subscriptions
  // The extra frames give a fifth application time to appear before the count is checked.
  launch.world->StepFrames(30);
  EXPECT_EQ(Applied(log), 4u);
  EXPECT_EQ(sim().fetchCount(), 2);
  EXPECT_EQ(RemoteConfigService::Instance()->FetchCompleted.size(), 2u);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::AdTime), 200);
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::InGameAd));
  EXPECT_EQ(launch.world->prefs().GetInt("AdTime", -1), 200);
}

TEST_F(RemoteConfigManagerTest, OneStoreWakesAndSurvivesSceneLoads) {
  LogCapture log;
  Launch launch(data.path(), assets.path());
  // The reference is kept across the scene load so that the checks can tell whether the same
  // object survived, not merely whether some store exists.
  Ref<RemoteConfigManager> first = RemoteConfigManager::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gameObject()->scene(), 0);  // kept across scene loads
  launch.world->LoadSceneFromJson("Menu", Scene(kAuthoredList, "SecondStore"), "Menu.json");
  launch.world->StepFrames(2);
  EXPECT_EQ(RemoteConfigManager::Instance(), first);
  EXPECT_TRUE(first);
  // The second store's whole object is gone, not just its component, so there is never a second
  // list to read from.
  EXPECT_EQ(launch.world->Find("SecondStore"), nullptr);
  EXPECT_EQ(launch.world->FindObjectsOfType<RemoteConfigManager>().size(), 1u);
  ASSERT_TRUE(launch.UntilApplied(log));
  EXPECT_EQ(Applied(log), 1u);  // the copy started nothing
}

// The list is checked in two stages. Malformed entries throw while the scene loads; well-formed
// entries that do not match what the game reads are logged, and reading them yields a zero value.
TEST_F(RemoteConfigManagerTest, AuthoredListIsCheckedWhenLoadedAndWhenRead) {
  struct Bad {
    const char* entry;
    const char* error;
  } bad[] = {
      {R"({"variableType": "BoolType"})", "placeholderName"},
      {R"({"placeholderName": "HideAllAds"})", "variableType"},
      {R"({"placeholderName": "NoSuchSwitch", "variableType": "BoolType"})", "NoSuchSwitch"},
      {R"({"placeholderName": "AdTime", "variableType": "IntegerType", "integerValue": "60"})",
       "integerValue"},
      {R"({"placeholderName": "AdTime", "variableType": "IntegerType", "value": 60})", "unknown field"},
  };
  // Each entry breaks one rule, and the error must name the field or value at fault. A fresh World
  // per entry keeps a failed load from affecting the next.
  for (const auto& b : bad) {
    World world;
    try {
      world.LoadSceneFromJson("Splash", Scene(std::string("[") + b.entry + "]"), "Splash.json");
      ADD_FAILURE() << b.entry << " loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
    }
  }

  // A list without an entry, or with one of the wrong type, is a configuration error the log names.
  LogCapture log;
  World world;
  world.LoadSceneFromJson(
      "Splash", Scene(R"([{"placeholderName": "AdTime", "variableType": "BoolType", "boolValue": true}])"),
      "Splash.json");
  auto& store = *RemoteConfigManager::Instance();
  // No frame has run yet, so the comparison with the expected types happens as the store wakes.
  EXPECT_TRUE(log.ContainsText("'AdTime' is authored as BoolType but is read as IntegerType"));
  EXPECT_TRUE(log.ContainsText("no variable for 'RateUsTimer'"));
  // Drops the messages from loading, so that the counts below cover the reads alone.
  log.Clear();
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 0);
  EXPECT_EQ(store.GetRemoteConfigIntegerValue(P::RateUsTimer), 0);
  // HideAllAds is missing from this list too, and a missing switch reads as off.
  EXPECT_FALSE(store.GetRemoteConfigBoolValue(P::HideAllAds));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);  // each missing identifier is reported once
  EXPECT_EQ(store.GetRemoteConfigJsonValue(P::CanShowUpdatePanel), "");
  EXPECT_EQ(store.GetRemoteConfigStringValue(P::CanShowUpdatePanel), "");
  // Both text reads return an empty string, and together they add a single error line.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace freeride
