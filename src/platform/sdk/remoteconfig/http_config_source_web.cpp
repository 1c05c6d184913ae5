// The browser's transport: the page's fetch (emscripten_fetch). A call runs on the remote values' worker,
// a cooperative thread in the page (platform/web/cooperative_threads.h): it starts the request, gives way
// until the browser has answered or the deadline has passed, then reads what came back. The browser owns
// the connection: it follows redirects itself and refuses plain http from an https page.
#include <emscripten/fetch.h>
#include <sched.h>

#include <chrono>
#include <cstring>

#include "platform/sdk/remoteconfig/http_config_source.h"

namespace freeride {

struct HttpConfigSource::Transport {
  bool cancelled = false;
};

namespace {

struct Pending {
  size_t limit = 0;
  bool done = false;
  int status = 0;
  bool tooLarge = false;
  std::string body;
};

void Answered(emscripten_fetch_t* fetch) {
  auto* p = static_cast<Pending*>(fetch->userData);
  p->done = true;
  p->status = fetch->status;
  if (fetch->status != 200) return;
  if (fetch->numBytes > p->limit) {
    p->tooLarge = true;
    return;
  }
  p->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
}

// As the desktop's client writes a query value: everything but letters, digits and -_.!~*'() escaped.
std::string EncodeQueryValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || std::strchr("-_.!~*'()", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

HttpConfigSource::HttpConfigSource(ConfigUrl url, HttpSourceOptions options)
    : url_(std::move(url)), options_(std::move(options)), transport_(std::make_unique<Transport>()) {}

HttpConfigSource::~HttpConfigSource() = default;

void HttpConfigSource::Cancel() {
  transport_->cancelled = true;  // the waiting call sees it when it next runs
}

HttpExchange HttpConfigSource::Send(const HttpRequest& request) {
  HttpExchange out;
  if (transport_->cancelled) {
    out.failure = "cancelled";
    return out;
  }
  std::string address = url_.Origin() + request.path;
  if (request.query) {
    address += '?';
    bool first = true;
    for (auto& [k, v] : *request.query) {
      if (!first) address += '&';
      first = false;
      address += k + "=" + EncodeQueryValue(v);
    }
  }
  std::vector<std::string> headerText;
  for (auto& [k, v] : request.headers) headerText.insert(headerText.end(), {k, v});
  if (!request.body.empty()) headerText.insert(headerText.end(), {"Content-Type", "application/json"});
  std::vector<const char*> headers;
  for (auto& h : headerText) headers.push_back(h.c_str());
  headers.push_back(nullptr);

  Pending pending;
  pending.limit = request.limit;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = headers.data();
  attr.requestData = request.body.empty() ? nullptr : request.body.data();
  attr.requestDataSize = request.body.size();
  attr.timeoutMSecs = static_cast<unsigned long>(options_.timeout.count());
  attr.userData = &pending;
  attr.onsuccess = &Answered;
  attr.onerror = &Answered;
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, address.c_str());

  const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
  while (!pending.done && !transport_->cancelled) {
    if (std::chrono::steady_clock::now() >= deadline) {
      out.expired = true;
      break;
    }
    sched_yield();  // the browser answers between frames
  }
  emscripten_fetch_close(fetch);  // aborts one still under way
  if (out.expired) {
    out.failure = "timed out";
    return out;
  }
  if (!pending.done) {
    out.failure = "cancelled";
    return out;
  }
  // The browser reports a request that got no answer (no connection, refused, timed out) as status 0.
  out.sent = pending.status != 0;
  out.status = pending.status;
  out.tooLarge = pending.tooLarge;
  out.body = std::move(pending.body);
  if (!out.sent) out.failure = "could not connect";
  return out;
}

}  // namespace freeride
