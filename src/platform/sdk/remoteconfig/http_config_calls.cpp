// The remote values' HTTP calls and address rules, the same on every target; the requests themselves go
// through the target's transport (http_config_source.cpp, or _web.cpp in the browser).
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "platform/sdk/remoteconfig/http_config_source.h"

namespace freeride {
namespace {

constexpr std::size_t kMaxSignInBody = 64 * 1024;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7f may have.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Dotted IPv4 addresses pass as well, since digits and dots are allowed; an underscore or a
// non-ASCII letter is refused in the usual "C" locale.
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

}  // namespace

std::string ConfigUrl::Origin() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + "://" + h + ":" + std::to_string(port);
}

// Judges the text alone and never resolves a name, so a host name other than localhost is not
// loopback even if it would resolve to 127.0.0.1.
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
  // Only the part before the path is searched, so an '@' within the path is accepted.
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
    // An IPv6 address without brackets fails here: "::1" splits at its first colon, which leaves
    // an empty host name.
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
    // The checks above leave one to five digits, so std::stoi can neither throw nor overflow; 0
    // and 99999 convert and are then refused by the range check.
    out.port = std::stoi(std::string(portPart));
    if (out.port < 1 || out.port > 65535) return fail("bad port in the address");
  } else {
    out.port = out.scheme == "https" ? 443 : 80;
  }
  // Control characters or blanks in the path would corrupt the request line.
  if (!std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; }))
    return fail("bad characters in the address path");
  // Dropping trailing slashes lets the calls append "/config" without doubling one; a lone "/"
  // becomes an empty base path.
  std::string path(tail);
  while (!path.empty() && path.back() == '/') path.pop_back();
  out.basePath = path;
  // Fetch sends the session token in a header, which plain http would carry unencrypted over the
  // network.
  if (out.scheme == "http" && !IsLoopbackHost(out.host))
    return fail("plain http is allowed only to loopback hosts (127.0.0.0/8, ::1, localhost); use https");
  return out;
}

// Replaces token_ only after every check has passed, so a failed sign-in leaves an earlier token
// in place.
SourceResult HttpConfigSource::SignIn() {
  HttpExchange x = Send({"POST",
                         url_.basePath + "/auth/anonymous",
                         {{"Accept", "application/json"}},
                         {},
                         "{}",
                         kMaxSignInBody});
  // Whatever arrived by the deadline may be cut short, even when it reads as complete.
  if (x.expired) return SourceResult::Fail("sign-in: timed out");
  if (!x.sent) return SourceResult::Fail("sign-in: " + x.failure);
  // Status and size come before the general failure text: the desktop transport breaks off a
  // non-200 or oversized answer itself, which sets `failure` too, and the specific reason would be
  // lost behind it.
  if (x.status != 200) return SourceResult::Fail("sign-in: HTTP " + std::to_string(x.status));
  if (x.tooLarge) return SourceResult::Fail("sign-in: response too large");
  if (!x.failure.empty()) return SourceResult::Fail("sign-in: " + x.failure);
  auto j = ParseConfigValue(x.body);
  if (!j || !j->is_object() || !j->contains("idToken") || !(*j)["idToken"].is_string())
    return SourceResult::Fail("sign-in: the response carries no session token");
  std::string token = (*j)["idToken"].get<std::string>();
  if (!ValidToken(token)) return SourceResult::Fail("sign-in: the session token is malformed");
  token_ = std::move(token);
  return SourceResult::Ok();
}

// Needs a token from an earlier SignIn and sends nothing without one. Each way out before the end
// leaves a reason in r.error.
FetchResult HttpConfigSource::Fetch(const UserAttributes& user, const AppAttributes& app) {
  FetchResult r;
  if (token_.empty()) {
    r.error = "not signed in";
    return r;
  }
  HttpRequest request{"GET",
                      url_.basePath + "/config",
                      {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}},
                      {},
                      "",
                      kMaxConfigPayloadBytes};
  request.query.emplace();
  // The prefixes keep the two sets apart: a "level" in both is sent as user.level and app.level.
  for (auto& [k, v] : user.values) request.query->emplace("user." + k, v);
  for (auto& [k, v] : app.values) request.query->emplace("app." + k, v);
  HttpExchange x = Send(request);
  // A body without a length ends where the deadline cut it, and may read as complete JSON all the same.
  if (x.expired) {
    r.error = "timed out";
    return r;
  }
  if (!x.sent) {
    r.error = x.failure;
    return r;
  }
  // Only these two statuses drop the token, after which Fetch answers "not signed in" until SignIn
  // succeeds. Any other failure, such as HTTP 500, keeps it, so a later Fetch can go ahead without
  // a new sign-in.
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
  if (!x.failure.empty()) {
    r.error = x.failure;
    return r;
  }
  // The parser writes its reason straight into r.error, so a refused payload returns as it is; the
  // values and the raw body are handed over only together.
  auto values = ParseConfigPayload(x.body, "response", &r.error);
  if (!values) return r;
  r.ok = true;
  r.values = std::move(*values);
  r.body = std::move(x.body);
  return r;
}

}  // namespace freeride
