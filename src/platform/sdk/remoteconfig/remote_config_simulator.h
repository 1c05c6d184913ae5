// The simulated remote configuration service: the values it publishes and its failure switches. It
// models the outside world, so it lives in the outside world (each session has its own) and outlives
// Worlds and the host's `restart`; only Reset() (tests, a new session) clears it. Thread-safe.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sdk/remoteconfig/remote_config_source.h"

namespace freeride {

class RemoteConfigSimulator {
 public:
  static RemoteConfigSimulator* Instance();

  // Publishes the values of a JSON file (an object), replacing all. False with a reason when the file is
  // missing or bad; the published values are then left as they were.
  bool LoadPublished(const std::filesystem::path& file, std::string* error = nullptr);
  // The first call publishes `assetsDir`/remote-config.json (a missing file publishes nothing); later
  // calls do nothing until Reset. Set, Unset and the switches seed from the current World's assets first,
  // so a script's `remote set` before the first fetch is not overwritten by the file.
  void SeedFrom(const std::filesystem::path& assetsDir);
  // Publishes exactly `values` (a JSON object), replacing all.
  void Publish(Json values);

  // `remote set KEY VALUE`: VALUE is read as JSON when it parses (true, 30, 0.5, "text", {...}), otherwise
  // as plain text. Returns false for an empty key.
  bool Set(std::string_view key, std::string_view valueText);
  void SetValue(std::string_view key, Json value);
  void Unset(std::string_view key);
  void SetFail(bool on);            // `remote fail on|off`: fetches fail while on
  void SetFailInitialize(bool on);  // the services platform does not initialise
  void SetFailSignIn(bool on);      // anonymous sign-in is refused

  Json published() const;
  bool fail() const;
  int fetchCount() const;
  UserAttributes lastUserAttributes() const;
  AppAttributes lastAppAttributes() const;

  void Reset();  // nothing published, switches off, not seeded

  // Calls made by the simulator source.
  SourceResult Initialize();
  SourceResult SignIn();
  FetchResult Fetch(const UserAttributes& user, const AppAttributes& app);

 private:
  void EnsureSeededLocked();
  void SeedLocked(const std::filesystem::path& assetsDir);

  mutable std::mutex mutex_;
  Json published_ = Json::object();
  bool seeded_ = false;
  bool fail_ = false;
  bool failInitialize_ = false;
  bool failSignIn_ = false;
  int fetchCount_ = 0;
  UserAttributes lastUser_;
  AppAttributes lastApp_;
};

// The source the service uses for the simulator; it reads the shared simulator.
class SimulatorConfigSource : public RemoteConfigSource {
 public:
  std::string Describe() const override { return "simulator"; }
  SourceResult Initialize() override { return RemoteConfigSimulator::Instance()->Initialize(); }
  SourceResult SignIn() override { return RemoteConfigSimulator::Instance()->SignIn(); }
  FetchResult Fetch(const UserAttributes& user, const AppAttributes& app) override {
    return RemoteConfigSimulator::Instance()->Fetch(user, app);
  }
};

}  // namespace freeride
