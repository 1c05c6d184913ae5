/*
 * Plays the remote service in memory: it holds a set of published values, hands out a copy on each
 * fetch, and fails on request. Values come from the assets' remote-config.json, read at most once
 * until Reset, or from direct edits and replacements. One mutex guards the values, switches and
 * fetch records; the helpers ending in Locked take no lock and rely on their caller holding it.
 */
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

#include "platform/engine/log.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/world.h"
#include "platform/sdk/remoteconfig/file_config_source.h"

namespace freeride {

RemoteConfigSimulator* RemoteConfigSimulator::Instance() {
  return &OutsideWorld::Current().Get<RemoteConfigSimulator>();
}

bool RemoteConfigSimulator::LoadPublished(const std::filesystem::path& file, std::string* error) {
  std::string body, why;
  std::optional<Json> values;
  // Reading and parsing finish before the lock is taken, so a bad file leaves the published values
  // as they were. A good one replaces the whole set rather than merging, and counts as seeding, so
  // the assets' file cannot overwrite it later.
  if (ReadFileLimited(file, kMaxConfigPayloadBytes, &body, &why))
    values = ParseConfigPayload(body, "file", &why);
  if (!values) {
    if (error) *error = file.string() + ": " + why;
    return false;
  }
  std::lock_guard lock(mutex_);
  published_ = std::move(*values);
  seeded_ = true;
  return true;
}

void RemoteConfigSimulator::SeedFrom(const std::filesystem::path& assetsDir) {
  std::lock_guard lock(mutex_);
  SeedLocked(assetsDir);
}

void RemoteConfigSimulator::Publish(Json values) {
  std::lock_guard lock(mutex_);
  // Anything but an object becomes an empty one, because the edits and fetches work on keys.
  published_ = values.is_object() ? std::move(values) : Json::object();
  seeded_ = true;
}

void RemoteConfigSimulator::SeedLocked(const std::filesystem::path& assetsDir) {
  if (seeded_) return;
  // Marked before the file is read, so a missing or damaged file is not tried again until Reset or
  // a wholesale replacement.
  seeded_ = true;
  auto file = assetsDir / "remote-config.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;  // a build without published values
  std::string body, why;
  std::optional<Json> values;
  if (ReadFileLimited(file, kMaxConfigPayloadBytes, &body, &why))
    values = ParseConfigPayload(body, "file", &why);
  if (!values) {
    Log::Error("Remote config simulator: {}: {}; publishing nothing", file.string(), why);
    return;
  }
  published_ = std::move(*values);
}

void RemoteConfigSimulator::EnsureSeededLocked() {
  if (seeded_) return;
  World* world = World::Current();
  // An edit can arrive before any World exists; the assets directory built into the program then
  // serves.
  SeedLocked(world ? world->assetsDir() : std::filesystem::path(FREERIDE_ASSETS_DIR));
}

bool RemoteConfigSimulator::Set(std::string_view key, std::string_view valueText) {
  if (key.empty()) return false;
  auto value = ParseConfigValue(valueText);
  // Text that does not parse as a value is published as a plain string. The lock is left to
  // SetValue, which takes it itself.
  SetValue(key, value ? std::move(*value) : Json(std::string(valueText)));
  return true;
}

void RemoteConfigSimulator::SetValue(std::string_view key, Json value) {
  std::lock_guard lock(mutex_);
  EnsureSeededLocked();
  published_[std::string(key)] = std::move(value);
}

void RemoteConfigSimulator::Unset(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Seeding has to precede the edit: erasing from a set not yet seeded would do nothing, and the
  // later seeding would bring the key back.
  EnsureSeededLocked();
  published_.erase(std::string(key));
}

void RemoteConfigSimulator::SetFail(bool on) {
  std::lock_guard lock(mutex_);
  EnsureSeededLocked();
  fail_ = on;
}

void RemoteConfigSimulator::SetFailInitialize(bool on) {
  std::lock_guard lock(mutex_);
  failInitialize_ = on;
}

void RemoteConfigSimulator::SetFailSignIn(bool on) {
  std::lock_guard lock(mutex_);
  failSignIn_ = on;
}

Json RemoteConfigSimulator::published() const {
  std::lock_guard lock(mutex_);
  // Does not seed, so right after Reset this is an empty object even when the assets have a file.
  return published_;
}

bool RemoteConfigSimulator::fail() const {
  std::lock_guard lock(mutex_);
  return fail_;
}

int RemoteConfigSimulator::fetchCount() const {
  std::lock_guard lock(mutex_);
  return fetchCount_;
}

UserAttributes RemoteConfigSimulator::lastUserAttributes() const {
  std::lock_guard lock(mutex_);
  return lastUser_;
}

AppAttributes RemoteConfigSimulator::lastAppAttributes() const {
  std::lock_guard lock(mutex_);
  return lastApp_;
}

void RemoteConfigSimulator::Reset() {
  std::lock_guard lock(mutex_);
  published_ = Json::object();
  seeded_ = false;
  fail_ = failInitialize_ = failSignIn_ = false;
  fetchCount_ = 0;
  lastUser_ = {};
  lastApp_ = {};
}

SourceResult RemoteConfigSimulator::Initialize() {
  std::lock_guard lock(mutex_);
  if (failInitialize_) return SourceResult::Fail("the services platform did not initialise (simulated)");
  return SourceResult::Ok();
}

SourceResult RemoteConfigSimulator::SignIn() {
  std::lock_guard lock(mutex_);
  if (failSignIn_) return SourceResult::Fail("anonymous sign-in refused (simulated)");
  return SourceResult::Ok();
}

FetchResult RemoteConfigSimulator::Fetch(const UserAttributes& user, const AppAttributes& app) {
  std::lock_guard lock(mutex_);
  EnsureSeededLocked();
  // Counted and recorded before the failure switch is looked at: after a Reset, one failed and one
  // successful fetch give a count of 2, and the attributes are those of the latest attempt.
  ++fetchCount_;
  lastUser_ = user;
  lastApp_ = app;
  FetchResult r;
  if (fail_) {
    r.error = "the service is unavailable (simulated)";
    return r;
  }
  r.ok = true;
  r.values = published_;
  return r;
}

}  // namespace freeride
