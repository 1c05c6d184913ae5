// A fetched remote configuration body, through the service into the game's remote configuration store
// and the preferences, then a second launch on the same data directory and preferences. Any body is either
// applied or refused as a failed fetch; what the store applied is what the preferences hold, and the
// next launch starts from exactly those values and from the service's cache of the body.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "fuzz_support.h"
#include "platform/engine/json_parse.h"
#include "platform/engine/log.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/engine/world.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"
#include "services/remote_config_manager.h"
#include "services/remote_config_registration.h"

using namespace freeride;
using P = AD_Placeholders;
using T = RemoteConfigVariableType;

namespace {

// The body as an HTTP or file source would have received it; parsed the way both parse theirs.
class PayloadSource : public RemoteConfigSource {
 public:
  explicit PayloadSource(std::string body) : body_(std::move(body)) {}
  std::string Describe() const override { return "fuzz"; }
  SourceResult SignIn() override { return SourceResult::Ok(); }
  FetchResult Fetch(const UserAttributes&, const AppAttributes&) override {
    FetchResult r;
    auto values = ParseConfigPayload(body_, "response", &r.error);
    if (values) {
      r.ok = true;
      r.values = std::move(*values);
      r.body = body_;
    }
    return r;
  }

 private:
  std::string body_;
};

// The game's list, with three identifiers the game never reads as another type, so every type of
// variable goes through the store.
const char* kScene = R"({"objects": [{"name": "Managers", "components": [{"type": "RemoteConfigManager",
  "remoteConfigVariables": [
  {"placeholderName": "HideAllAds", "variableType": "BoolType", "boolValue": false},
  {"placeholderName": "CanShowAppOpen", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowBanner", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowInterstitial", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowRewarded", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "CanShowUpdatePanel", "variableType": "FloatType", "floatValue": 0.5},
  {"placeholderName": "CurrentVersion", "variableType": "StringType", "stringValue": "1.0"},
  {"placeholderName": "UseNoInternetPopup", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "UseAdmobRewarded", "variableType": "JsonType", "jsonValue": "{}"},
  {"placeholderName": "RateUsTimer", "variableType": "IntegerType", "integerValue": 120},
  {"placeholderName": "InGameAd", "variableType": "BoolType", "boolValue": true},
  {"placeholderName": "GamesAdTimer", "variableType": "IntegerType", "integerValue": 60},
  {"placeholderName": "AdTime", "variableType": "IntegerType", "integerValue": 180}
  ]}]}]})";

// The preferences of the data directory, kept in memory so that they outlive a launch as the database
// would (the database itself has a fuzzer of its own; opening it twice per input would slow this one
// tenfold).
class DiskPrefs final : public PrefStore {
 public:
  explicit DiskPrefs(MemoryPrefStore& disk) : disk_(disk) {}
  int GetInt(std::string_view key, int def) const override { return disk_.GetInt(key, def); }
  float GetFloat(std::string_view key, float def) const override { return disk_.GetFloat(key, def); }
  std::string GetString(std::string_view key, std::string_view def) const override {
    return disk_.GetString(key, def);
  }
  bool HasKey(std::string_view key) const override { return disk_.HasKey(key); }
  void SetInt(std::string_view key, int value) override { disk_.SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { disk_.SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { disk_.SetString(key, value); }
  void DeleteKey(std::string_view key) override { disk_.DeleteKey(key); }
  void DeleteAll() override { disk_.DeleteAll(); }
  bool Save() override { return true; }
  std::optional<std::string> Describe(std::string_view key) const override { return disk_.Describe(key); }

 private:
  MemoryPrefStore& disk_;
};

MemoryPrefStore& Disk() {
  static MemoryPrefStore disk;
  return disk;
}

fuzz::ScratchDir& Data() {
  static fuzz::ScratchDir dir("remote-config-data");
  return dir;
}
fuzz::ScratchDir& EmptyAssets() {
  static fuzz::ScratchDir dir("remote-config-assets");
  return dir;
}

void ResetHostWide() {
  RemoteConfigSimulator::Instance()->Reset();
  RemoteConfigService::SetSourceOverride(std::nullopt);
  RemoteConfigService::SetDefaultConnectivityCheck(nullptr);
}

std::unique_ptr<World> Launch() {
  WorldOptions o;
  o.dataDir = Data().path();
  o.assetsDir = EmptyAssets().path();
  o.prefs = std::make_unique<DiskPrefs>(Disk());
  auto world = std::make_unique<World>(std::move(o));
  world->LoadSceneFromJson("Splash", kScene, "Splash.json");
  return world;
}

bool Applied(const LogCapture& log) {
  for (auto& l : log.lines())
    if (l.message == "RemoteConfigInIt") return true;
  return false;
}

// The variable's live value as the preference it is stored under would read.
bool SameAsStored(const RemoteConfigVariable& v, PrefStore& prefs) {
  const char* key = PlaceholderKey(v.placeholderName);
  switch (v.variableType) {
    case T::BoolType:
      return prefs.GetInt(key, -1) == (v.boolValue ? 1 : 0);
    case T::IntegerType:
      return prefs.HasKey(key) && prefs.GetInt(key, ~v.integerValue) == v.integerValue;
    case T::FloatType: {
      float f = prefs.GetFloat(key, -1);
      return prefs.HasKey(key) && std::memcmp(&f, &v.floatValue, sizeof f) == 0;
    }
    case T::StringType:
      return prefs.HasKey(key) && prefs.GetString(key, "") == v.stringValue;
    case T::JsonType:
      return !prefs.HasKey(key);  // never stored
  }
  return false;
}

bool SameLiveValue(const RemoteConfigVariable& a, const RemoteConfigVariable& b) {
  switch (a.variableType) {
    case T::BoolType:
      return a.boolValue == b.boolValue;
    case T::IntegerType:
      return a.integerValue == b.integerValue;
    case T::FloatType:
      return std::memcmp(&a.floatValue, &b.floatValue, sizeof a.floatValue) == 0;
    case T::StringType:
      return a.stringValue == b.stringValue;
    case T::JsonType:
      return true;  // not stored, so the next launch starts from the authored text
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  RegisterRemoteConfigComponents(*ComponentRegistry::Instance());
  Data();
  EmptyAssets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::Text(data, size));
  std::string why;
  std::optional<Json> payload = ParseConfigPayload(body, "response", &why);
  Data().Clear();
  Disk().DeleteAll();
  ResetHostWide();

  std::vector<RemoteConfigVariable> applied;
  {
    LogCapture log;
    auto world = Launch();
    RemoteConfigService::Instance()->UseSource(std::make_shared<PayloadSource>(body));
    for (int i = 0; i < 30 && !Applied(log); ++i) world->Step();
    FUZZ_CHECK(Applied(log), "the fetch was never applied");
    auto& service = *RemoteConfigService::Instance();
    if (payload) {
      FUZZ_CHECK(service.values() == *payload, "the service holds other values than the body's");
      std::ifstream in(Data().path() / RemoteConfigService::kCacheFile, std::ios::binary);
      FUZZ_CHECK(in.good(), "no cache after a good fetch");
      std::string cache{std::istreambuf_iterator<char>(in), {}};
      auto doc = ParseJsonLimited(cache, kMaxConfigNesting + 1);
      FUZZ_CHECK(doc && doc->is_object() && doc->contains("values") && (*doc)["values"] == *payload,
                 "the cache does not hold the body's values");
    } else {
      FUZZ_CHECK(service.values().empty(), "a refused body left values behind");
    }
    auto* store = RemoteConfigManager::Instance();
    FUZZ_CHECK(store && store->isInitialized, "the store did not take the fetch");
    // A refused body brings no values: the authored ones stay, and nothing is stored over them.
    for (auto& v : store->remoteConfigVariables)
      FUZZ_CHECK(payload ? SameAsStored(v, world->prefs())
                         : !world->prefs().HasKey(PlaceholderKey(v.placeholderName)),
                 "%s differs from its stored value", PlaceholderKey(v.placeholderName));
    applied = store->remoteConfigVariables;
    world->Abandon();  // killed, not quit: only what was saved counts
  }
  ResetHostWide();
  {
    auto world = Launch();
    RemoteConfigService::Instance()->UseSource(std::make_shared<PayloadSource>("not JSON"));
    world->Step();  // Start: the stored values, before any fetch completes
    auto* store = RemoteConfigManager::Instance();
    FUZZ_CHECK(store && store->remoteConfigVariables.size() == applied.size(), "a second store");
    for (size_t i = 0; i < applied.size(); ++i)
      FUZZ_CHECK(SameLiveValue(store->remoteConfigVariables[i], applied[i]), "%s did not survive the restart",
                 PlaceholderKey(applied[i].placeholderName));
    auto& service = *RemoteConfigService::Instance();
    if (payload) {
      FUZZ_CHECK(service.origin() == ConfigOrigin::Cached && service.values() == *payload,
                 "the next launch did not start from the cached body");
    }
    world->Abandon();
  }
  ResetHostWide();
  return 0;
}
