#include <httplib.h>

#include <condition_variable>
#include <thread>

#include "platform/sdk/remoteconfig/http_config_source.h"

#include "platform/sdk/remoteconfig/capped_http_client.h"

// The desktop's transport: cpp-httplib, with a watchdog thread holding each call to its deadline.
namespace freeride {
namespace {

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

// One request under one deadline: a watchdog stops the client when the deadline passes, so a server that
// trickles bytes cannot hold the worker beyond it.
struct HttpConfigSource::Transport {
  std::mutex mutex;  // guards active and cancelled, which Cancel reaches from another thread
  httplib::ClientImpl* active = nullptr;
  bool cancelled = false;
};

namespace {

struct Call {
  HttpConfigSource::Transport& transport;
  const HttpSourceOptions& options;
  std::unique_ptr<httplib::ClientImpl> client;
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
  bool timedOut = false;
  std::thread watchdog;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  Call(HttpConfigSource::Transport& t, const HttpSourceOptions& o, std::unique_ptr<httplib::ClientImpl> c)
      : transport(t), options(o), client(std::move(c)) {
    {
      std::lock_guard lock(transport.mutex);
      transport.active = client.get();
    }
    watchdog = std::thread([this] {
      std::unique_lock lock(mutex);
      if (!cv.wait_for(lock, options.timeout, [this] { return finished; })) {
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
    std::lock_guard lock(transport.mutex);
    transport.active = nullptr;
  }
  bool cancelled() {
    std::lock_guard lock(transport.mutex);
    return transport.cancelled;
  }
  bool expired() {
    std::lock_guard lock(mutex);
    return timedOut;
  }
  // Why a request that produced no response failed.
  std::string Why(httplib::Error e) {
    if (expired() || std::chrono::steady_clock::now() - started >= options.timeout) return "timed out";
    if (cancelled()) return "cancelled";
    if (HeadersTooLarge(*client)) return "response headers beyond 64 KiB or 100 lines";
    return DescribeError(e);
  }
};

std::unique_ptr<httplib::ClientImpl> MakeClient(const ConfigUrl& url, const HttpSourceOptions& options) {
  auto client = MakeCappedClient(url.scheme, url.host, url.port);
  // The watchdog owns the deadline; socket waits run a little longer so that a stall is reported as
  // the time-out it is rather than as a broken read.
  auto split = [](std::chrono::milliseconds t) {
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(t);
    return std::pair{secs.count(), std::chrono::duration_cast<std::chrono::microseconds>(t - secs).count()};
  };
  auto [cs, cus] = split(options.timeout);
  auto [rs, rus] = split(options.timeout + std::chrono::seconds(1));
  client->set_connection_timeout(cs, cus);
  client->set_read_timeout(rs, rus);
  client->set_write_timeout(rs, rus);
  client->set_follow_location(false);  // a redirect must not lead plain http off this machine
  client->set_keep_alive(false);
  if (url.host == "localhost") client->set_hostname_addr_map({{"localhost", "127.0.0.1"}});
  if (url.scheme == "https") {
    client->enable_server_certificate_verification(true);
    if (!options.caFile.empty()) client->set_ca_cert_path(options.caFile);
  }
  return client;
}

struct Exchange {
  bool sent = false;  // a response arrived (possibly cut short by our own limit)
  httplib::Error error = httplib::Error::Success;
  int status = 0;
  bool tooLarge = false;
  std::string body;
};

// One request whose body is read only for a 200 answer and only up to `limit` bytes.
Exchange SendOnce(httplib::ClientImpl& client, std::string method, std::string path, httplib::Headers headers,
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

HttpConfigSource::HttpConfigSource(ConfigUrl url, HttpSourceOptions options)
    : url_(std::move(url)), options_(std::move(options)), transport_(std::make_unique<Transport>()) {}

HttpConfigSource::~HttpConfigSource() = default;

void HttpConfigSource::Cancel() {
  std::lock_guard lock(transport_->mutex);
  transport_->cancelled = true;
  if (transport_->active) transport_->active->stop();
}

HttpExchange HttpConfigSource::Send(const HttpRequest& request) {
  Call call(*transport_, options_, MakeClient(url_, options_));
  HttpExchange out;
  if (call.cancelled()) {
    out.failure = "cancelled";
    return out;
  }
  std::string path = request.path;
  if (request.query)
    path = httplib::append_query_params(path, httplib::Params(request.query->begin(), request.query->end()));
  auto x =
      SendOnce(*call.client, request.method, std::move(path),
               httplib::Headers(request.headers.begin(), request.headers.end()), request.body, request.limit);
  out.expired = call.expired();
  out.sent = x.sent;
  out.status = x.status;
  out.tooLarge = x.tooLarge;
  out.body = std::move(x.body);
  if (!x.sent || x.error != httplib::Error::Success) out.failure = call.Why(x.error);
  return out;
}

}  // namespace freeride
