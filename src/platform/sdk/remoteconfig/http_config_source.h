// Remote values over HTTP(S). The endpoint is a base address; the source speaks two calls:
//   POST <base>/auth/anonymous   body {}            -> 200 {"idToken": "<session token>"}
//   GET  <base>/config?user.K=V&app.K=V             -> 200 {"Key": value, ...}
//        with "Authorization: Bearer <session token>"; 401 ends the session.
// https verifies the server's certificate and host name; plain http is allowed only to loopback hosts.
// Each call has one deadline (HttpSourceOptions::timeout). Calls block: the service runs them on its
// worker thread. The session token stays inside this object: it is never logged, stored or shown.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdk/remoteconfig/remote_config_source.h"

namespace freeride {

struct ConfigUrl {
  std::string scheme;  // "http" or "https"
  std::string host;    // without brackets for IPv6
  int port = 0;
  std::string basePath;        // "" or "/path", no trailing slash
  std::string Origin() const;  // scheme://host:port, brackets for IPv6
};

// Checks and splits an endpoint address. Refuses other schemes, credentials in the address, query
// strings and fragments, bad ports, and plain http to a host that is not loopback.
std::optional<ConfigUrl> ParseConfigUrl(std::string_view url, std::string* error);
// localhost, 127.0.0.0/8 or ::1.
bool IsLoopbackHost(std::string_view host);

// One request as the calls make it; the body of a 200 answer is read up to `limit` bytes.
struct HttpRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::multimap<std::string, std::string>> query;  // appended after '?' when present
  std::string body;                                              // sent as application/json when not empty
  size_t limit = 0;
};

// What came back, under the call's deadline.
struct HttpExchange {
  bool expired = false;  // the deadline passed; whatever arrived may be cut short
  bool sent = false;     // a response arrived (possibly cut short by our own limit)
  int status = 0;
  bool tooLarge = false;
  std::string failure;  // why there was no response, or why it broke off; empty when it completed
  std::string body;
};

class HttpConfigSource : public RemoteConfigSource {
 public:
  HttpConfigSource(ConfigUrl url, HttpSourceOptions options);
  ~HttpConfigSource() override;

  std::string Describe() const override { return url_.Origin() + url_.basePath; }
  bool blocking() const override { return true; }
  SourceResult SignIn() override;
  FetchResult Fetch(const UserAttributes& user, const AppAttributes& app) override;
  void Cancel() override;

 private:
  ConfigUrl url_;
  HttpSourceOptions options_;
  std::string token_;  // worker thread only

 public:
  // The target's own: cpp-httplib on the desktop (http_config_source.cpp), the browser's fetch in the page
  // (http_config_source_web.cpp).
  struct Transport;

 private:
  // One request under options_.timeout.
  HttpExchange Send(const HttpRequest& request);
  std::unique_ptr<Transport> transport_;
};

}  // namespace freeride
