// Remote values over HTTP(S). The endpoint is a base address; the source speaks two calls:
//   POST <base>/auth/anonymous   body {}            -> 200 {"idToken": "<session token>"}
//   GET  <base>/config?user.K=V&app.K=V             -> 200 {"Key": value, ...}
//        with "Authorization: Bearer <session token>"; 401 ends the session.
// https verifies the server's certificate and host name; plain http is allowed only to loopback hosts.
// Each call has one deadline (HttpSourceOptions::timeout). Calls block: the service runs them on its
// worker thread. The session token stays inside this object: it is never logged, stored or shown.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sdk/remoteconfig/remote_config_source.h"

namespace httplib {
class ClientImpl;
}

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
  struct Call;
  std::unique_ptr<httplib::ClientImpl> MakeClient() const;

  ConfigUrl url_;
  HttpSourceOptions options_;
  std::string token_;  // worker thread only

  std::mutex mutex_;  // guards active_ and cancelled_, which Cancel reaches from another thread
  httplib::ClientImpl* active_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace freeride
