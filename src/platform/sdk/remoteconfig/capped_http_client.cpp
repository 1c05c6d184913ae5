/*
 * Wraps cpp-httplib's plain and TLS clients so that a response's header block passes through a
 * counting stream. When the client processes a socket, it clears its flag and lends the library a
 * short-lived CappedStream over that connection. The stream hands out single bytes until the empty
 * line, and once a cap is reached it fails the read and sets the flag through a reference into the
 * client. HeadersTooLarge reads that flag afterwards, so ask it before the same client sends
 * again.
 */
#include "platform/sdk/remoteconfig/capped_http_client.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace freeride {
namespace {

// One response's bytes as cpp-httplib's own streams give them (a poll for each wait, within the
// client's socket time-outs), counting the header block on the way: the library reads it a byte at a
// time, so a byte at a time is handed out until the empty line that ends it.
class CappedStream final : public httplib::Stream {
 public:
  CappedStream(int sock, SSL* ssl, int readMs, int writeMs, bool& tooLarge)
      : sock_(sock), ssl_(ssl), readMs_(readMs), writeMs_(writeMs), tooLarge_(tooLarge) {}

  // Bytes OpenSSL has already decrypted do not show in a poll of the socket, so they are asked for
  // first; otherwise the wait could time out with data at hand.
  bool is_readable() const override { return (ssl_ && SSL_pending(ssl_) > 0) || Wait(POLLIN, readMs_); }
  bool is_writable() const override { return Wait(POLLOUT, writeMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (headersDone_) return Receive(ptr, size);
    // The status line counts too: 100 headers bring lines_ to 101 and the empty line can still be
    // read, while a 101st header makes it 102 and the next read fails.
    if (headerBytes_ >= kMaxResponseHeaderBytes || lines_ > kMaxResponseHeaders + 1) {
      tooLarge_ = true;
      return -1;
    }
    ssize_t n = Receive(ptr, std::min<size_t>(size, 1));
    if (n == 1) Count(*ptr);
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT, writeMs_)) return -1;
    if (ssl_) {
      int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
      return n > 0 ? n : -1;
    }
    ssize_t n;
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE, which by default ends the process.
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool Wait(short events, int ms) const {
    pollfd p{sock_, events, 0};
    int n;
    do n = ::poll(&p, 1, ms);
    while (n < 0 && errno == EINTR);
    // A hang-up or socket error counts as ready, so the read or write that follows reports it; a
    // time-out leaves n at 0 and gives false.
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
  }

  ssize_t Receive(char* ptr, size_t size) {
    if (!ssl_) {
      if (!Wait(POLLIN, readMs_)) return -1;
      ssize_t n;
      do n = ::recv(sock_, ptr, size, 0);
      while (n < 0 && errno == EINTR);
      return n;
    }
    for (;;) {
      if (SSL_pending(ssl_) == 0 && !Wait(POLLIN, readMs_)) return -1;
      int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
      if (n > 0) return n;
      int e = SSL_get_error(ssl_, n);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;  // a record without data
      // Only the peer's TLS close notice is an orderly end (0); a connection dropped without one
      // is a failed read.
      return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
  }

  // Carriage returns count as bytes but not as line length, so "\r\n" and a bare "\n" both make an
  // empty line. "A: b\r\n" adds 6 to headerBytes_ and takes lineBytes_ to 4 before its reset.
  void Count(char c) {
    ++headerBytes_;
    if (c == '\r') return;
    if (c != '\n') {
      ++lineBytes_;
      return;
    }
    if (lineBytes_ == 0) headersDone_ = true;  // the empty line: the body follows
    ++lines_;
    lineBytes_ = 0;
  }

  template <class Query>
  void Address(Query query, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = 0;
    if (query(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
      port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
      port = ntohs(a->sin6_port);
    }
    ip = text;
  }

  int sock_;
  SSL* ssl_;
  int readMs_, writeMs_;
  bool& tooLarge_;
  bool headersDone_ = false;
  size_t headerBytes_ = 0, lineBytes_ = 0;
  int lines_ = 0;
};

// Kept outside the template so that one cast finds the flag whichever library client lies beneath.
class HeaderCapped {
 public:
  virtual ~HeaderCapped() = default;
  bool tooLarge = false;
};

// The library's client of either kind, reading its responses through a CappedStream.
template <class Base>
class CappedClient final : public Base, public HeaderCapped {
 public:
  using Base::Base;

 private:
  bool process_socket(const typename Base::Socket& socket,
                      std::function<bool(httplib::Stream&)> callback) override {
    // 1 s and 500000 µs become the 1500 ms that poll takes.
    auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    tooLarge = false;
    CappedStream stream(socket.sock, socket.ssl, ms(this->read_timeout_sec_, this->read_timeout_usec_),
                        ms(this->write_timeout_sec_, this->write_timeout_usec_), tooLarge);
    return callback(stream);
  }
};

}  // namespace

std::unique_ptr<httplib::ClientImpl> MakeCappedClient(const std::string& scheme, const std::string& host,
                                                      int port) {
  if (scheme == "https") return std::make_unique<CappedClient<httplib::SSLClient>>(host, port);
  return std::make_unique<CappedClient<httplib::ClientImpl>>(host, port);
}

bool HeadersTooLarge(const httplib::ClientImpl& client) {
  auto* capped = dynamic_cast<const HeaderCapped*>(&client);
  return capped && capped->tooLarge;
}

}  // namespace freeride
