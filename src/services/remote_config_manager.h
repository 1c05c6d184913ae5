// The remote configuration store: every ad switch and ad timer of the game as a named variable, with the
// values applied by the latest fetch kept in the preference store so the next launch starts from them.
// Precedence, weakest first: the authored entry, the stored value, the latest fetch.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "services/ad_placeholders.h"
#include "services/remote_config_variable.h"

namespace freeride {

class RemoteConfigManager : public Component {
 public:
  // The live store; empty until the first one wakes.
  static RemoteConfigManager* Instance();  // the current World's one, or null

  bool isInitialized = false;                               // a fetch was applied in this process
  std::vector<RemoteConfigVariable> remoteConfigVariables;  // authored; never grows or shrinks

  // The value of the first variable with this identifier. An identifier missing from the list is a
  // configuration error: reported once, and the type's zero value is returned.
  bool GetRemoteConfigBoolValue(AD_Placeholders placeholder);
  int GetRemoteConfigIntegerValue(AD_Placeholders placeholder);
  float GetRemoteConfigFloatValue(AD_Placeholders placeholder);
  std::string GetRemoteConfigStringValue(AD_Placeholders placeholder);
  std::string GetRemoteConfigJsonValue(AD_Placeholders placeholder);

  // Stores `value` as 1 or 0 under the identifier's key, then reloads every variable from the store.
  void SetCustomBoolPlaceholder(AD_Placeholders aD_Placeholders, bool value);

  // The start-up: load the stored values, sign in when online, subscribe to fetch completions and fetch.
  // Each step resumes on the main thread. Callers may ignore the task: Start spawns it.
  Task<void> StartupRoutine();
  // Runs the start-up again while no fetch has been applied (the ad manager calls it once online).
  void InitializeAfterInternet();

  // Fetch-completed handler: applies the service's values and stores them, also after a failed fetch
  // when the service still holds the cached values of an earlier one; with no values at all it keeps
  // the stored ones.
  void ApplyRemoteConfig(const ConfigResponse& response);
  void GetRemoteConfigValues();
  void SaveRemoteConfigValues();
  void UpdateRemoteConfigVariableValues();

  static int ConvertBoolToInteger(bool value) { return value ? 1 : 0; }
  static bool ConvertIntegerToBool(int value) { return value != 0; }

  static void Describe(TypeTable<RemoteConfigManager>& t);

 protected:
  void Awake() override;
  void Start() override;

 private:
  static Task<void> Startup(Ref<RemoteConfigManager> self);
  static Task<SourceResult> InitializeRemoteConfigAsync(RemoteConfigService& service);
  void ReportNoFetch(const std::string& why);
  RemoteConfigVariable* Find(AD_Placeholders placeholder);
  void CheckAuthoredList();

  std::set<AD_Placeholders> reportedMissing_;
  std::string reportedNoFetch_;
};

}  // namespace freeride
