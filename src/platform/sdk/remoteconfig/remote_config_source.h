// Where the remote configuration service gets its values: the simulator (scripts publish values), a JSON
// file, or an HTTP endpoint. A source does the talking; the service keeps the values, the cache and the
// sign-in state the game sees.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace freeride {

using Json = nlohmann::json;

// Attributes sent with a fetch; the game sends both empty.
struct UserAttributes {
  std::map<std::string, std::string> values;
};
struct AppAttributes {
  std::map<std::string, std::string> values;
};

// Fetched bodies and cache files beyond this are refused whole.
inline constexpr std::size_t kMaxConfigPayloadBytes = 1024 * 1024;
// Deeper nesting than any configuration needs; refusing it keeps printing and copying values shallow.
inline constexpr int kMaxConfigNesting = 64;

// Parses a configuration body: a JSON object of values, at most kMaxConfigPayloadBytes. On failure returns
// nullopt and says why in `error`, naming the text as `what` ("response", "file").
std::optional<Json> ParseConfigPayload(std::string_view body, std::string_view what, std::string* error);
// Any JSON value nested at most kMaxConfigNesting deep; nullopt for bad or too deep text.
std::optional<Json> ParseConfigValue(std::string_view text, bool* tooDeep = nullptr);

struct SourceResult {
  bool ok = false;
  std::string error;  // why not, when !ok; never holds a secret
  static SourceResult Ok() { return {true, {}}; }
  static SourceResult Fail(std::string why) { return {false, std::move(why)}; }
};

struct FetchResult {
  bool ok = false;
  std::string error;
  Json values = Json::object();  // when ok: a JSON object
  std::string body;              // when ok: the text `values` was parsed from, if the source had one
  bool signedOut = false;        // the service refused the session; sign in again before the next fetch
};

class RemoteConfigSource {
 public:
  virtual ~RemoteConfigSource() = default;
  // What the source is, for log lines: no secrets, no query strings.
  virtual std::string Describe() const = 0;
  // True when calls block on the network and must run on the service's worker thread.
  virtual bool blocking() const { return false; }

  virtual SourceResult Initialize() { return SourceResult::Ok(); }
  // Anonymous sign-in; the source keeps whatever session it gets.
  virtual SourceResult SignIn() = 0;
  virtual FetchResult Fetch(const UserAttributes& user, const AppAttributes& app) = 0;
  // Any thread: abandon a call in flight (the service is going away).
  virtual void Cancel() {}
};

// How the host or the settings choose a source.
struct RemoteConfigSourceChoice {
  enum class Kind { Simulator, File, Http };
  Kind kind = Kind::Simulator;
  std::string location;  // file path (absolute once parsed) or URL

  // "simulator", an http:// or https:// address, or a file path (relative ones against `baseDir`).
  // Plain http is allowed only to loopback hosts. Returns nullopt with a reason for a bad value.
  static std::optional<RemoteConfigSourceChoice> Parse(std::string_view text,
                                                       const std::filesystem::path& baseDir,
                                                       std::string* error);
  bool operator==(const RemoteConfigSourceChoice&) const = default;
};

struct HttpSourceOptions {
  // The deadline of one call (sign-in or fetch), connecting included.
  std::chrono::milliseconds timeout{5000};
  // The certificates (PEM) https trusts instead of the system's store; empty: the system's store.
  std::string caFile;
};

// Makes the chosen source. The simulator source reads RemoteConfigSimulator::Instance()->
std::unique_ptr<RemoteConfigSource> MakeRemoteConfigSource(const RemoteConfigSourceChoice& choice,
                                                           const HttpSourceOptions& http = {});

}  // namespace freeride
