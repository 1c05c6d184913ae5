// The remote configuration service as the game uses it: the services platform (initialise, signed-in
// test, anonymous sign-in), its own connectivity check, fetch with user and app attributes, a
// fetch-completed notification carrying the outcome, and typed values by key with a fallback.
//
// One per World (World::Get().System<RemoteConfigService>()). Every completion is delivered on the main
// thread at a later frame, never inside the call that asked for it. A failed fetch keeps the last good
// values; those are cached in the data directory (remote-config-cache.json, owner-only) so the next
// launch starts from them. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/notification.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"
#include "platform/sdk/remoteconfig/remote_config_source.h"

namespace freeride {

enum class ConfigRequestStatus { None, Pending, Success, Failed };
enum class ConfigOrigin { Default, Cached, Remote };  // where the service's current values came from

struct ConfigResponse {
  ConfigRequestStatus requestStatus = ConfigRequestStatus::None;
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  std::string error;  // why a fetch failed
};

class RemoteConfigService : public WorldSystem {
 public:
  static constexpr const char* kCacheFile = "remote-config-cache.json";

  // The service of the current World.
  static RemoteConfigService* Instance();

  // Host-wide choices, read when a World's service is created. A source override (from
  // --remote-config) beats the settings' "remoteConfig.source"; without either the simulator serves.
  static void SetSourceOverride(std::optional<RemoteConfigSourceChoice> choice);
  static std::optional<RemoteConfigSourceChoice> sourceOverride();
  // The device's reachability, as the service's own connectivity check sees it (default: online).
  static void SetDefaultConnectivityCheck(std::function<bool()> isOnline);
  static void SetDefaultHttpOptions(HttpSourceOptions options);

  RemoteConfigService();
  ~RemoteConfigService() override;

  // Replaces the source (tests, tools). Calls in flight finish against the old one.
  void UseSource(std::shared_ptr<RemoteConfigSource> source);
  void SetConnectivityCheck(std::function<bool()> isOnline);
  // Empty when the configured source was refused (then every call fails with sourceError()).
  const std::string& sourceDescription() const { return sourceDescription_; }
  const std::string& sourceError() const { return sourceError_; }

  // ---- services platform
  Async<SourceResult> InitializeAsync();
  bool initialized() const;
  bool IsSignedIn() const;
  Async<SourceResult> SignInAnonymouslyAsync();
  bool CheckForInternetConnection() const;

  // ---- remote configuration
  Async<ConfigResponse> FetchConfigsAsync(const UserAttributes& user, const AppAttributes& app);
  // Raised on the main thread once per completed fetch, whatever its outcome, before the fetch's Async.
  Notification<const ConfigResponse&> FetchCompleted;

  // The value under `key`; the fallback when the key is missing or its value has another JSON type (one
  // warning per key until new values arrive).
  bool GetBool(std::string_view key, bool fallback = false);
  int GetInt(std::string_view key, int fallback = 0);
  float GetFloat(std::string_view key, float fallback = 0);
  std::string GetString(std::string_view key, std::string_view fallback = "");
  // An object or array value as JSON text.
  std::string GetJson(std::string_view key, std::string_view fallback = "{}");
  bool HasKey(std::string_view key) const;
  const Json& values() const;
  ConfigOrigin origin() const;

 private:
  struct Core;
  struct Worker;
  // Runs `call` against the source (on the worker for a blocking source, else now), then `apply` on the
  // main thread at a later frame, whose result completes `done`. A null call fails with `why`.
  template <class Out>
  void Later(Async<Out> done, std::function<Out()> fn);
  ConfigResponse Complete(
      FetchResult& result);  // main thread: new values or a failure, then the notification
  template <class R, class Out>
  void Run(std::function<R(RemoteConfigSource&)> call, std::function<Out(R&)> apply, Async<Out> done);
  const Json* Typed(std::string_view key, bool (*fits)(const Json&), const char* what);

  std::shared_ptr<Core> core_;
  std::shared_ptr<RemoteConfigSource> source_;
  std::string sourceDescription_;
  std::string sourceError_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace freeride
