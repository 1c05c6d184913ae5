#include "services/remote_config_manager.h"

#include <optional>

#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"

namespace freeride {

RemoteConfigManager* RemoteConfigManager::Instance() {
  return InstanceOf<RemoteConfigManager>();
}

namespace {

// The type each identifier is read as; the two the game never reads may have any type.
std::optional<RemoteConfigVariableType> ExpectedType(AD_Placeholders p) {
  switch (p) {
    case AD_Placeholders::CanShowUpdatePanel:
    case AD_Placeholders::CurrentVersion:
      return std::nullopt;
    case AD_Placeholders::RateUsTimer:
    case AD_Placeholders::GamesAdTimer:
    case AD_Placeholders::AdTime:
      return RemoteConfigVariableType::IntegerType;
    default:
      return RemoteConfigVariableType::BoolType;
  }
}

}  // namespace

void RemoteConfigManager::Describe(TypeTable<RemoteConfigManager>& t) {
  t.Field("remoteConfigVariables", &RemoteConfigManager::remoteConfigVariables)
      .Op("InitializeAfterInternet", &RemoteConfigManager::InitializeAfterInternet)
      .Op("GetRemoteConfigValues", &RemoteConfigManager::GetRemoteConfigValues)
      .Op("SaveRemoteConfigValues", &RemoteConfigManager::SaveRemoteConfigValues)
      .Op("UpdateRemoteConfigVariableValues", &RemoteConfigManager::UpdateRemoteConfigVariableValues);
}

void RemoteConfigManager::Awake() {
  if (!ClaimInstanceOrDestroy(this, KeepAcrossLoads::Yes)) return;
  CheckAuthoredList();
}

void RemoteConfigManager::Start() {
  if (Instance() != this) return;  // a second copy on its way out
  World::Get().scheduler().Spawn(StartupRoutine());
}

void RemoteConfigManager::CheckAuthoredList() {
  for (auto& [name, id] : EnumNames<AD_Placeholders>::values) {
    auto expected = ExpectedType(id);
    if (!expected) continue;
    const RemoteConfigVariable* v = Find(id);
    if (!v) continue;  // Find reported it
    if (v->variableType != *expected)
      Log::Error("RemoteConfigManager: '{}' is authored as {} but is read as {}", name,
                 EnumName(v->variableType), EnumName(*expected));
  }
}

RemoteConfigVariable* RemoteConfigManager::Find(AD_Placeholders placeholder) {
  for (auto& v : remoteConfigVariables)
    if (v.placeholderName == placeholder) return &v;
  // Getters run every frame; one report per identifier is enough.
  if (reportedMissing_.insert(placeholder).second)
    Log::Error("RemoteConfigManager: no variable for '{}' in the list", PlaceholderKey(placeholder));
  return nullptr;
}

bool RemoteConfigManager::GetRemoteConfigBoolValue(AD_Placeholders placeholder) {
  auto* v = Find(placeholder);
  return v ? v->boolValue : false;
}
int RemoteConfigManager::GetRemoteConfigIntegerValue(AD_Placeholders placeholder) {
  auto* v = Find(placeholder);
  return v ? v->integerValue : 0;
}
float RemoteConfigManager::GetRemoteConfigFloatValue(AD_Placeholders placeholder) {
  auto* v = Find(placeholder);
  return v ? v->floatValue : 0.f;
}
std::string RemoteConfigManager::GetRemoteConfigStringValue(AD_Placeholders placeholder) {
  auto* v = Find(placeholder);
  return v ? v->stringValue : std::string();
}
std::string RemoteConfigManager::GetRemoteConfigJsonValue(AD_Placeholders placeholder) {
  auto* v = Find(placeholder);
  return v ? v->jsonValue : std::string();
}

void RemoteConfigManager::SetCustomBoolPlaceholder(AD_Placeholders aD_Placeholders, bool value) {
  Prefs::SetInt(PlaceholderKey(aD_Placeholders), ConvertBoolToInteger(value));
  Prefs::Save();
  UpdateRemoteConfigVariableValues();
}

Task<void> RemoteConfigManager::StartupRoutine() {
  return Startup(Ref<RemoteConfigManager>(this));
}

void RemoteConfigManager::InitializeAfterInternet() {
  if (!isInitialized) World::Get().scheduler().Spawn(StartupRoutine());
}

// The task holds a Ref, not `this`: the store may be gone by the time a step resumes.
Task<void> RemoteConfigManager::Startup(Ref<RemoteConfigManager> self) {
  if (auto* me = self.get()) {
    me->UpdateRemoteConfigVariableValues();
  } else {
    co_return;
  }
  RemoteConfigService& service = *RemoteConfigService::Instance();
  if (service.CheckForInternetConnection()) {
    SourceResult ready = co_await InitializeRemoteConfigAsync(service);
    if (!ready.ok) {
      if (auto* me = self.get()) me->ReportNoFetch(ready.error);
      co_return;
    }
  }
  if (!self) co_return;
  // Every run adds a subscription, so after two runs each fetch is applied twice, to the same result.
  service.FetchCompleted.Subscribe([self](const ConfigResponse& response) {
    if (auto* me = self.get()) me->ApplyRemoteConfig(response);
  });
  co_await service.FetchConfigsAsync(UserAttributes{}, AppAttributes{});
}

Task<SourceResult> RemoteConfigManager::InitializeRemoteConfigAsync(RemoteConfigService& service) {
  SourceResult init = co_await service.InitializeAsync();
  if (!init.ok || service.IsSignedIn()) co_return init;
  co_return co_await service.SignInAnonymouslyAsync();
}

void RemoteConfigManager::ReportNoFetch(const std::string& why) {
  // The start-up runs again whenever the ad manager finds a connection: one line per new reason.
  if (why == reportedNoFetch_) return;
  reportedNoFetch_ = why;
  Log::Warning("Remote config fetch failed: {}; keeping the stored values", why);
}

void RemoteConfigManager::ApplyRemoteConfig(const ConfigResponse& response) {
  isInitialized = true;
  // A failed fetch without even a cache to fall back on has no values to give: every switch would turn
  // false and every timer 0 over the last applied values, which the preference store already holds.
  // (The service logged why the fetch failed.)
  if (response.requestStatus != ConfigRequestStatus::Failed ||
      response.requestOrigin != ConfigOrigin::Default) {
    GetRemoteConfigValues();
    SaveRemoteConfigValues();
  }
  Log::Info("RemoteConfigInIt");
}

void RemoteConfigManager::GetRemoteConfigValues() {
  auto& service = *RemoteConfigService::Instance();
  for (auto& v : remoteConfigVariables) {
    const char* key = PlaceholderKey(v.placeholderName);
    // A missing key takes the type's fallback; a value of the wrong type (a float timer, an integer
    // beyond 32 bits) is refused, with a warning from the service, and the current value stays.
    const bool present = service.HasKey(key);
    switch (v.variableType) {
      case RemoteConfigVariableType::BoolType:
        v.boolValue = service.GetBool(key, present && v.boolValue);
        break;
      case RemoteConfigVariableType::IntegerType:
        v.integerValue = service.GetInt(key, present ? v.integerValue : 0);
        break;
      case RemoteConfigVariableType::FloatType:
        v.floatValue = service.GetFloat(key, present ? v.floatValue : 0);
        break;
      case RemoteConfigVariableType::StringType:
        v.stringValue = service.GetString(key, present ? v.stringValue : "");
        break;
      case RemoteConfigVariableType::JsonType:
        v.jsonValue = service.GetJson(key, present ? v.jsonValue : "{}");
        break;
    }
  }
}

void RemoteConfigManager::SaveRemoteConfigValues() {
  for (auto& v : remoteConfigVariables) {
    const char* key = PlaceholderKey(v.placeholderName);
    switch (v.variableType) {
      case RemoteConfigVariableType::BoolType:
        Prefs::SetInt(key, ConvertBoolToInteger(v.boolValue));
        break;
      case RemoteConfigVariableType::IntegerType:
        Prefs::SetInt(key, v.integerValue);
        break;
      case RemoteConfigVariableType::FloatType:
        Prefs::SetFloat(key, v.floatValue);
        break;
      case RemoteConfigVariableType::StringType:
        Prefs::SetString(key, v.stringValue);
        break;
      case RemoteConfigVariableType::JsonType:
        break;  // JSON values are never stored
    }
  }
  Prefs::Save();
}

void RemoteConfigManager::UpdateRemoteConfigVariableValues() {
  for (auto& v : remoteConfigVariables) {
    const char* key = PlaceholderKey(v.placeholderName);
    switch (v.variableType) {
      case RemoteConfigVariableType::BoolType:
        v.boolValue = ConvertIntegerToBool(Prefs::GetInt(key, ConvertBoolToInteger(v.boolValue)));
        break;
      case RemoteConfigVariableType::IntegerType:
        v.integerValue = Prefs::GetInt(key, v.integerValue);
        break;
      case RemoteConfigVariableType::FloatType:
        v.floatValue = Prefs::GetFloat(key, v.floatValue);
        break;
      case RemoteConfigVariableType::StringType:
        v.stringValue = Prefs::GetString(key, v.stringValue);
        break;
      case RemoteConfigVariableType::JsonType:
        v.jsonValue = Prefs::GetString(key, v.jsonValue);
        break;
    }
  }
}

}  // namespace freeride
