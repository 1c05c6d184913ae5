#include "services/remote_config_manager.h"

#include <optional>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

Ref<RemoteConfigManager> RemoteConfigManager::Instance;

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
  if (Instance && Instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  Instance = this;
  DontDestroyOnLoad(gameObject());
  CheckAuthoredList();
}

void RemoteConfigManager::Start() {
  if (Instance.get() != this) return;  // a second copy on its way out
  World::Get().Spawn(StartupRoutine());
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
  if (!isInitialized) World::Get().Spawn(StartupRoutine());
}

// The task holds a Ref, not `this`: the store may be gone by the time a step resumes.
Task<void> RemoteConfigManager::Startup(Ref<RemoteConfigManager> self) {
  if (auto* me = self.get()) {
    me->UpdateRemoteConfigVariableValues();
  } else {
    co_return;
  }
  RemoteConfigService& service = RemoteConfigService::Instance();
  if (service.CheckForInternetConnection()) {
    if (!co_await InitializeRemoteConfigAsync(service)) co_return;
  }
  if (!self) co_return;
  // Every run adds a subscription, so after two runs each fetch is applied twice, to the same result.
  service.FetchCompleted.Subscribe([self](const ConfigResponse& response) {
    if (auto* me = self.get()) me->ApplyRemoteConfig(response);
  });
  co_await service.FetchConfigsAsync(UserAttributes{}, AppAttributes{});
}

Task<bool> RemoteConfigManager::InitializeRemoteConfigAsync(RemoteConfigService& service) {
  SourceResult init = co_await service.InitializeAsync();
  if (!init.ok) co_return false;
  if (!service.IsSignedIn()) {
    SourceResult signIn = co_await service.SignInAnonymouslyAsync();
    if (!signIn.ok) co_return false;
  }
  co_return true;
}

void RemoteConfigManager::ApplyRemoteConfig(const ConfigResponse&) {
  isInitialized = true;
  GetRemoteConfigValues();
  SaveRemoteConfigValues();
  Log::Info("RemoteConfigInIt");
}

void RemoteConfigManager::GetRemoteConfigValues() {
  auto& service = RemoteConfigService::Instance();
  for (auto& v : remoteConfigVariables) {
    const char* key = PlaceholderKey(v.placeholderName);
    switch (v.variableType) {
      case RemoteConfigVariableType::BoolType:
        v.boolValue = service.GetBool(key, false);
        break;
      case RemoteConfigVariableType::IntegerType:
        v.integerValue = service.GetInt(key, 0);
        break;
      case RemoteConfigVariableType::FloatType:
        v.floatValue = service.GetFloat(key, 0);
        break;
      case RemoteConfigVariableType::StringType:
        v.stringValue = service.GetString(key, "");
        break;
      case RemoteConfigVariableType::JsonType:
        v.jsonValue = service.GetJson(key, "{}");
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
