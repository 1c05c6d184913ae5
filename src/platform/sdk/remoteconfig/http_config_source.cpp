#include "platform/sdk/remoteconfig/http_config_source.h"

#include <arpa/inet.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <thread>

#include "platform/sdk/remoteconfig/capped_http_client.h"

namespace freeride {
namespace {

constexpr std::size_t kMaxSignInBody = 64 * 1024;

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool ValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

// A session token goes into a header: printable ASCII without blanks, nothing that could end the line.
bool ValidToken(std::string_view token) {
  if (token.empty() || token.size() > 8192) return false;
  return std::all_of(token.begin(), token.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

std::string DescribeError(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection:
      return "could not connect";
    case httplib::Error::SSLConnection:
      return "TLS connection failed";
    case httplib::Error::SSLServerVerification:
      return "the server's certificate was not accepted";
    case httplib::Error::Read:
      return "the connection broke while reading";
    case httplib::Error::Write:
      return "the connection broke while writing";
    case httplib::Error::ConnectionTimeout:
      return "timed out connecting";
    default:
      return "request failed (" + httplib::to_string(e) + ")";
  }
}

}  // namespace

std::string ConfigUrl::Origin() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + "://" + h + ":" + std::to_string(port);
}

bool IsLoopbackHost(std::string_view host) {
  std::string h = Lower(host);
  if (h == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::optional<ConfigUrl> ParseConfigUrl(std::string_view url, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<ConfigUrl> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  ConfigUrl out;
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return fail("not an http or https address");
  out.scheme = Lower(url.substr(0, sep));
  if (out.scheme != "http" && out.scheme != "https")
    return fail("unsupported address scheme '" + out.scheme + "' (use https, or http to a loopback host)");
  std::string_view rest = url.substr(sep + 3);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (authority.find('@') != std::string_view::npos)
    return fail("credentials in the address are not allowed");
  if (tail.find_first_of("?#") != std::string_view::npos)
    return fail("query strings and fragments are not allowed in the address");

  std::string_view hostPart = authority, portPart;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("bad IPv6 address");
    hostPart = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("bad address");
      portPart = after.substr(1);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, std::string(hostPart).c_str(), &v6) != 1) return fail("bad IPv6 address");
  } else {
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      hostPart = authority.substr(0, colon);
      portPart = authority.substr(colon + 1);
    }
    if (!ValidHostName(hostPart)) return fail("bad host name in the address");
  }
  out.host = Lower(hostPart);
  if (!portPart.empty() || authority.find(':') != std::string_view::npos) {
    if (portPart.empty() || portPart.size() > 5 ||
        !std::all_of(portPart.begin(), portPart.end(), [](unsigned char c) { return std::isdigit(c); }))
      return fail("bad port in the address");
    out.port = std::stoi(std::string(portPart));
    if (out.port < 1 || out.port > 65535) return fail("bad port in the address");
  } else {
    out.port = out.scheme == "https" ? 443 : 80;
  }
  // Control characters or blanks in the path would corrupt the request line.
  if (!std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; }))
    return fail("bad characters in the address path");
  std::string path(tail);
  while (!path.empty() && path.back() == '/') path.pop_back();
  out.basePath = path;
  if (out.scheme == "http" && !IsLoopbackHost(out.host))
    return fail("plain http is allowed only to loopback hosts (127.0.0.0/8, ::1, localhost); use https");
  return out;
}

// One request under one deadline: a watchdog stops the client when the deadline passes, so a server that
// trickles bytes cannot hold the worker beyond it.
struct HttpConfigSource::Call {
  HttpConfigSource& source;
  std::unique_ptr<httplib::ClientImpl> client;
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
  bool timedOut = false;
  std::thread watchdog;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  Call(HttpConfigSource& s, std::unique_ptr<httplib::ClientImpl> c) : source(s), client(std::move(c)) {
    {
      std::lock_guard lock(source.mutex_);
      source.active_ = client.get();
    }
    watchdog = std::thread([this] {
      std::unique_lock lock(mutex);
      if (!cv.wait_for(lock, source.options_.timeout, [this] { return finished; })) {
        timedOut = true;
        client->stop();
      }
    });
  }
  ~Call() {
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
    std::lock_guard lock(source.mutex_);
    source.active_ = nullptr;
  }
  bool cancelled() {
    std::lock_guard lock(source.mutex_);
    return source.cancelled_;
  }
  bool expired() {
    std::lock_guard lock(mutex);
    return timedOut;
  }
  // Why a request that produced no response failed.
  std::string Why(httplib::Error e) {
    if (expired() || std::chrono::steady_clock::now() - started >= source.options_.timeout)
      return "timed out";
    if (cancelled()) return "cancelled";
    if (HeadersTooLarge(*client)) return "response headers beyond 64 KiB or 100 lines";
    return DescribeError(e);
  }
};

HttpConfigSource::HttpConfigSource(ConfigUrl url, HttpSourceOptions options)
    : url_(std::move(url)), options_(std::move(options)) {}

HttpConfigSource::~HttpConfigSource() = default;

std::unique_ptr<httplib::ClientImpl> HttpConfigSource::MakeClient() const {
  auto client = MakeCappedClient(url_.scheme, url_.host, url_.port);
  // The watchdog owns the deadline; socket waits run a little longer so that a stall is reported as
  // the time-out it is rather than as a broken read.
  auto split = [](std::chrono::milliseconds t) {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(t);
    return std::pair{secs.count(), std::chrono::duration_cast<std::chrono::microseconds>(t - secs).count()};
  };
  auto [cs, cus] = split(options_.timeout);
  auto [rs, rus] = split(options_.timeout + std::chrono::seconds(1));
  client->set_connection_timeout(cs, cus);
  client->set_read_timeout(rs, rus);
  client->set_write_timeout(rs, rus);
  client->set_follow_location(false);  // a redirect must not lead plain http off this machine
  client->set_keep_alive(false);
  if (url_.host == "localhost") client->set_hostname_addr_map({{"localhost", "127.0.0.1"}});
  if (url_.scheme == "https") {
    client->enable_server_certificate_verification(true);
    if (!options_.caFile.empty()) client->set_ca_cert_path(options_.caFile);
  }
  return client;
}

void HttpConfigSource::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (active_) active_->stop();
}

namespace {

struct Exchange {
  bool sent = false;  // a response arrived (possibly cut short by our own limit)
  httplib::Error error = httplib::Error::Success;
  int status = 0;
  bool tooLarge = false;
  std::string body;
};

// One request whose body is read only for a 200 answer and only up to `limit` bytes.
Exchange Send(httplib::ClientImpl& client, std::string method, std::string path, httplib::Headers headers,
              std::string body, size_t limit) {
  Exchange x;
  httplib::Request req;
  req.method = std::move(method);
  req.path = std::move(path);
  req.headers = std::move(headers);
  if (!body.empty()) {
    req.body = std::move(body);
    req.set_header("Content-Type", "application/json");
  }
  req.response_handler = [&x, limit](const httplib::Response& response) {
    x.status = response.status;
    if (response.status != 200) return false;
    if (response.has_header("Content-Length")) {
      auto len = std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10);
      if (len > limit) {
        x.tooLarge = true;
        return false;
      }
    }
    return true;
  };
  req.content_receiver = [&x, limit](const char* data, size_t length, uint64_t, uint64_t) {
    if (x.body.size() + length > limit) {
      x.tooLarge = true;
      return false;
    }
    x.body.append(data, length);
    return true;
  };
  auto res = client.send(req);
  x.sent = x.status != 0;
  if (!res) x.error = res.error();
  return x;
}

}  // namespace

SourceResult HttpConfigSource::SignIn() {
  Call call(*this, MakeClient());
  if (call.cancelled()) return SourceResult::Fail("sign-in: cancelled");
  auto x = Send(*call.client, "POST", url_.basePath + "/auth/anonymous", {{"Accept", "application/json"}},
                "{}", kMaxSignInBody);
  // Whatever arrived by the deadline may be cut short, even when it reads as complete.
  if (call.expired()) return SourceResult::Fail("sign-in: timed out");
  if (!x.sent) return SourceResult::Fail("sign-in: " + call.Why(x.error));
  if (x.status != 200) return SourceResult::Fail("sign-in: HTTP " + std::to_string(x.status));
  if (x.tooLarge) return SourceResult::Fail("sign-in: response too large");
  if (x.error != httplib::Error::Success) return SourceResult::Fail("sign-in: " + call.Why(x.error));
  auto j = ParseConfigValue(x.body);
  if (!j || !j->is_object() || !j->contains("idToken") || !(*j)["idToken"].is_string())
    return SourceResult::Fail("sign-in: the response carries no session token");
  std::string token = (*j)["idToken"].get<std::string>();
  if (!ValidToken(token)) return SourceResult::Fail("sign-in: the session token is malformed");
  token_ = std::move(token);
  return SourceResult::Ok();
}

FetchResult HttpConfigSource::Fetch(const UserAttributes& user, const AppAttributes& app) {
  FetchResult r;
  if (token_.empty()) {
    r.error = "not signed in";
    return r;
  }
  Call call(*this, MakeClient());
  if (call.cancelled()) {
    r.error = "cancelled";
    return r;
  }
  httplib::Params params;
  for (auto& [k, v] : user.values) params.emplace("user." + k, v);
  for (auto& [k, v] : app.values) params.emplace("app." + k, v);
  auto x = Send(*call.client, "GET", httplib::append_query_params(url_.basePath + "/config", params),
                {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}}, "",
                kMaxConfigPayloadBytes);
  // A body without a length ends where the deadline cut it, and may read as complete JSON all the same.
  if (call.expired()) {
    r.error = "timed out";
    return r;
  }
  if (!x.sent) {
    r.error = call.Why(x.error);
    return r;
  }
  if (x.status == 401 || x.status == 403) {
    token_.clear();  // the session is over; the next start-up signs in again
    r.signedOut = true;
    r.error = "the service refused the session (HTTP " + std::to_string(x.status) + ")";
    return r;
  }
  if (x.status != 200) {
    r.error = "HTTP " + std::to_string(x.status);
    return r;
  }
  if (x.tooLarge) {
    r.error = "response larger than 1 MiB";
    return r;
  }
  if (x.error != httplib::Error::Success) {
    r.error = call.Why(x.error);
    return r;
  }
  auto values = ParseConfigPayload(x.body, "response", &r.error);
  if (!values) return r;
  r.ok = true;
  r.values = std::move(*values);
  r.body = std::move(x.body);
  return r;
}

}  // namespace freeride
