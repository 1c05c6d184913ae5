/*
 * Turns configuration text into size- and depth-limited JSON, and a source setting into the object
 * that serves it. A payload passes its size check, then the shared value parser, then the test for
 * an object. A setting is first sorted into a kind and a location, and the factory builds from
 * those. The choice stores an address as plain text, so the factory parses it again.
 */
#include "platform/sdk/remoteconfig/remote_config_source.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/json_parse.h"

#include "platform/sdk/remoteconfig/file_config_source.h"
#include "platform/sdk/remoteconfig/http_config_source.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"

namespace freeride {

std::optional<Json> ParseConfigValue(std::string_view text, bool* tooDeep) {
  JsonParseFailure failure;
  auto j = ParseJsonLimited(text, kMaxConfigNesting, &failure);
  // Written whatever the outcome, so the caller can tell excess depth from bad syntax.
  if (tooDeep) *tooDeep = failure.tooDeep;
  return j;
}

std::optional<Json> ParseConfigPayload(std::string_view body, std::string_view what, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Json> {
    if (error) *error = fmt::format("{} {}", what, why);
    return std::nullopt;
  };
  // Checked before parsing, so an oversized body costs no parse; exactly 1,048,576 bytes still
  // passes.
  if (body.size() > kMaxConfigPayloadBytes) return fail("larger than 1 MiB");
  bool tooDeep = false;
  auto j = ParseConfigValue(body, &tooDeep);
  // Must come before the test of `j`: text that is too deep also yields no value and would be
  // reported as invalid JSON.
  if (tooDeep) return fail("nested too deeply");
  if (!j) return fail("is not valid JSON");
  if (!j->is_object()) return fail("is not a JSON object");
  return j;
}

std::optional<RemoteConfigSourceChoice> RemoteConfigSourceChoice::Parse(std::string_view text,
                                                                        const std::filesystem::path& baseDir,
                                                                        std::string* error) {
  auto fail = [&](std::string why) -> std::optional<RemoteConfigSourceChoice> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.empty()) return fail("empty remote config source");
  if (text == "simulator") return RemoteConfigSourceChoice{Kind::Simulator, ""};
  std::string lower(text.substr(0, std::min<size_t>(text.size(), 16)));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("://") != std::string::npos) {
    std::string why;
    if (!ParseConfigUrl(text, &why)) return fail(why);
    return RemoteConfigSourceChoice{Kind::Http, std::string(text)};
  }
  std::filesystem::path p(text);
  // With base /data, "cfg/../a.json" becomes /data/a.json; the file need not exist yet.
  if (p.is_relative()) p = baseDir / p;
  return RemoteConfigSourceChoice{Kind::File, p.lexically_normal().string()};
}

std::unique_ptr<RemoteConfigSource> MakeRemoteConfigSource(const RemoteConfigSourceChoice& choice,
                                                           const HttpSourceOptions& http) {
  switch (choice.kind) {
    case RemoteConfigSourceChoice::Kind::Simulator:
      return std::make_unique<SimulatorConfigSource>();
    case RemoteConfigSourceChoice::Kind::File:
      return std::make_unique<FileConfigSource>(choice.location);
    case RemoteConfigSourceChoice::Kind::Http: {
      auto url = ParseConfigUrl(choice.location, nullptr);
      if (!url) return nullptr;
      return std::make_unique<HttpConfigSource>(*url, http);
    }
  }
  return nullptr;
}

}  // namespace freeride
