/*
 * Exercises the HTTP configuration source over real sockets, against servers that run inside the
 * test process on the loopback address. Most tests sign in first, because a fetch needs the token
 * the sign-in returned, then swap the server's answer and check the error text. Two tests go
 * through RemoteConfigService and a World instead, to see how results, refusals and shutdown reach
 * the game. One server speaks proper HTTP with replaceable answers, the other sends raw bytes a
 * well-behaved server would not. Time limits are checked against the real clock, with bounds well
 * below the server's own stalls.
 */
#include "platform/sdk/remoteconfig/http_config_source.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_test_support.h"

namespace freeride {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The server hands this out and demands it back, and the tests search logs, trail, error texts and
// saved files for it.
constexpr const char* kToken = "s3cr3t-session-token";

// A configuration endpoint on 127.0.0.1 and an ephemeral port, in this process. Handlers that stall wait
// on `release`, which the destructor signals before stopping the server, so no test outlives its bound.
class LoopbackServer {
 public:
  // Taking the server as a parameter lets the certificate test pass an SSLServer and keep the same
  // endpoints.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    server_->Post("/rc/auth/anonymous", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the answer is chosen, so refused sign-ins count too.
      ++signIns;
      // The answer runs on a copy, with the mutex free. A stalling answer takes the same mutex in
      // Stall and would deadlock if it were still held here.
      if (auto answer = Handler(signInHandler_)) return answer(res);
      res.set_content(std::string(R"({"idToken": ")") + kToken + "\"}", "application/json");
    });
    server_->Get("/rc/config", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Requests run on the server's threads while the test reads these from its own, hence the
        // lock here and in the accessors.
        std::lock_guard lock(mutex_);
        lastAuthorization_ = req.get_header_value("Authorization");
        lastParams_ = req.params;
      }
      ++fetches;
      // The token is checked before a replaced answer is used, so answers set by SetFetch only
      // meet requests that carry the right token.
      if (req.get_header_value("Authorization") != std::string("Bearer ") + kToken) {
        res.status = 401;
        return;
      }
      if (auto answer = Handler(fetchHandler_)) return answer(res);
      res.set_content(R"({"AdTime": 90, "HideAllAds": true})", "application/json");
    });
    // Binding happens here and not on the thread, so the port is known and Url() is valid as soon
    // as the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~LoopbackServer() {
    {
      // The order matters: release the stalled handlers, stop the server, then join. Without the
      // release, the join could last until the longest stall ran out.
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_->stop();
    thread_.join();
  }
  std::string Url(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/rc";
  }
  // Blocks a handler until the server goes or `limit` passes.
  void Stall(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The wait gives the mutex up, so the setters and accessors work while a handler stalls. The
    // condition is tested first, so a stall that begins after the release returns at once.
    cv_.wait_for(lock, limit, [this] { return released_; });
  }
  std::string authorization() {
    std::lock_guard lock(mutex_);
    return lastAuthorization_;
  }
  httplib::Params params() {
    std::lock_guard lock(mutex_);
    return lastParams_;
  }
  bool released() {
    std::lock_guard lock(mutex_);
    return released_;
  }

  using Answer = std::function<void(httplib::Response&)>;
  // How the endpoints answer from now on; a request still in a handler keeps its old answer.
  void SetSignIn(Answer a) {
    std::lock_guard lock(mutex_);
    signInHandler_ = std::move(a);
  }
  void SetFetch(Answer a) {
    std::lock_guard lock(mutex_);
    fetchHandler_ = std::move(a);
  }
  std::atomic<int> signIns{0}, fetches{0};

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // The argument refers to a member that SetSignIn or SetFetch may replace at any moment, so the
  // copy has to be made under the lock. An empty result means the default answer.
  Answer Handler(const Answer& a) {
    std::lock_guard lock(mutex_);
    return a;
  }

  bool released_ = false;
  Answer signInHandler_, fetchHandler_;
  std::string lastAuthorization_;
  httplib::Params lastParams_;
};

HttpConfigSource MakeSource(const std::string& url, std::chrono::milliseconds timeout = 5000ms,
                            std::string caFile = "") {
  // A URL that does not parse fails the test but does not stop it; the source is then built from a
  // default ConfigUrl instead of an empty optional.
  std::string why;
  auto parsed = ParseConfigUrl(url, &why);
  EXPECT_TRUE(parsed) << why;
  return HttpConfigSource(parsed.value_or(ConfigUrl{}), HttpSourceOptions{timeout, std::move(caFile)});
}

// Tests here install a source override and do not remove it themselves, so the reset runs on both
// sides of each one.
class HttpConfigSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { rc_test::ResetHostWideState(); }
  void TearDown() override { rc_test::ResetHostWideState(); }
};

TEST_F(HttpConfigSourceTest, ServiceSignsInAndFetchesWithTheBearerTokenWhichNeverLeaks) {
  LoopbackServer server;
  rc_test::TempDir assets, data;
  std::vector<std::string> trail;
  // The sink gets a view, so each line is copied into a string of its own to be searched later.
  int sink = Trail::AddSink([&](std::string_view line) { trail.emplace_back(line); });
  LogCapture log;
  {
    // The override is set before the World is built, so that the service finds it when it starts.
    RemoteConfigService::SetSourceOverride(
        RemoteConfigSourceChoice{RemoteConfigSourceChoice::Kind::Http, server.Url()});
    WorldOptions o;
    o.assetsDir = assets.path();
    o.dataDir = data.path();
    World world(std::move(o));
    auto& service = *RemoteConfigService::Instance();

    service.InitializeAsync();
    auto signIn = service.SignInAnonymouslyAsync();
    // The answer comes over a real connection, so the World is stepped against the real clock
    // until it arrives.
    ASSERT_TRUE(rc_test::StepUntilRealtime(world, [&] { return service.IsSignedIn(); }));
    EXPECT_EQ(server.signIns, 1);

    std::vector<ConfigResponse> seen;
    service.FetchCompleted.Subscribe([&](const ConfigResponse& r) { seen.push_back(r); });
    service.FetchConfigsAsync({}, {});
    ASSERT_TRUE(rc_test::StepUntilRealtime(world, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].requestStatus, ConfigRequestStatus::Success) << seen[0].error;
    EXPECT_EQ(service.GetInt("AdTime"), 90);
    EXPECT_TRUE(service.GetBool("HideAllAds"));
    EXPECT_EQ(server.authorization(), std::string("Bearer ") + kToken);

    // The service ends the session when the endpoint refuses it; the last good values stay.
    server.SetFetch([](httplib::Response& res) { res.status = 401; });
    // The same token is sent again and the server now answers 401. The fetch fails and the session
    // ends, yet AdTime still reads 90 from the first fetch.
    service.FetchConfigsAsync({}, {});
    ASSERT_TRUE(rc_test::StepUntilRealtime(world, [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].requestStatus, ConfigRequestStatus::Failed);
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_EQ(service.GetInt("AdTime"), 90);
  }
  // Removed only after the World has ended, so that lines written during its shutdown are searched
  // as well.
  Trail::RemoveSink(sink);

  for (auto& line : log.lines()) EXPECT_EQ(line.message.find(kToken), std::string::npos) << line.message;
  for (auto& line : trail) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  // Looks through each entry under the data directory, so a token saved to any file there would be
  // found.
  for (auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(kToken), std::string::npos) << entry.path();
  }
}

TEST_F(HttpConfigSourceTest, AttributesTravelAsQueryParameters) {
  LoopbackServer server;
  auto source = MakeSource(server.Url());
  EXPECT_EQ(source.Fetch({}, {}).error, "not signed in");  // no request without a session
  EXPECT_EQ(server.fetches, 0);
  ASSERT_TRUE(source.SignIn().ok);
  // The first argument's names gain the prefix "user." and the second's "app.". The value "a b&c"
  // tests the escaping: sent raw, the ampersand would end the parameter after "a b".
  auto r = source.Fetch({{{"level", "3"}}}, {{{"build", "a b&c"}}});
  ASSERT_TRUE(r.ok) << r.error;
  auto params = server.params();
  ASSERT_EQ(params.count("user.level"), 1u);
  EXPECT_EQ(params.find("user.level")->second, "3");
  ASSERT_EQ(params.count("app.build"), 1u);
  EXPECT_EQ(params.find("app.build")->second, "a b&c");
}

TEST_F(HttpConfigSourceTest, BadAnswersFailTheCallAndSayWhy) {
  LoopbackServer server;
  // One byte over the limit and otherwise valid: an object with nothing but blanks between its
  // braces. Only the size can be the reason to refuse it.
  std::string big(kMaxConfigPayloadBytes + 1, ' ');
  big[0] = '{';
  big[big.size() - 1] = '}';
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    const char* error;
    bool signedOut = false;
  } cases[] = {
      {"server error", [](httplib::Response& res) { res.status = 500; }, "HTTP 500"},
      {"not JSON", [](httplib::Response& res) { res.set_content("<html>", "text/html"); }, "not valid JSON"},
      {"a list", [](httplib::Response& res) { res.set_content("[1]", "application/json"); },
       "not a JSON object"},
      {"over 1 MiB", [&](httplib::Response& res) { res.set_content(big, "application/json"); },
       "larger than 1 MiB"},
      {"over 1 MiB, chunked",
       [&](httplib::Response& res) {
         // A chunked response announces no length, so the client has to count what it receives.
         // Each piece is the smaller of 64 KiB and the rest, so the offset ends exactly at the
         // size of the text.
         res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
           if (offset >= big.size()) {
             sink.done();
           } else {
             sink.write(big.data() + offset, std::min<size_t>(64 * 1024, big.size() - offset));
           }
           return true;
         });
       },
       "larger than 1 MiB"},
      {"session refused", [](httplib::Response& res) { res.status = 403; }, "refused the session", true},
  };
  for (const auto& c : cases) {
    // Each case gets its own source and signs in anew, so a session ended by one case cannot
    // affect the next.
    auto source = MakeSource(server.Url());
    ASSERT_TRUE(source.SignIn().ok) << c.name;
    server.SetFetch(c.answer);
    auto r = source.Fetch({}, {});
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    // Only the refused session sets this flag; a server error or an unusable body leaves the
    // session alone.
    EXPECT_EQ(r.signedOut, c.signedOut) << c.name;
    EXPECT_EQ(r.error.find(kToken), std::string::npos) << c.name;
  }

  struct SignInCase {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    const char* error;
  } signInCases[] = {
      {"forbidden", [](httplib::Response& res) { res.status = 403; }, "HTTP 403"},
      {"no token", [](httplib::Response& res) { res.set_content("{}", "application/json"); },
       "no session token"},
      {"token with a line break",
       [](httplib::Response& res) {
         // In this raw string the \r\n are JSON escapes, which become a real line break once
         // parsed. Placed in the Authorization header, such a token would start a second header
         // line.
         res.set_content(R"({"idToken": "a\r\nX-Evil: 1"})", "application/json");
       },
       "malformed"},
      {"huge", [&](httplib::Response& res) { res.set_content(big, "application/json"); }, "too large"},
  };
  for (const auto& c : signInCases) {
    auto source = MakeSource(server.Url());
    server.SetSignIn(c.answer);
    auto r = source.SignIn();
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    // A failed sign-in must leave no session behind. This error comes from the client itself,
    // before any request is sent.
    EXPECT_EQ(source.Fetch({}, {}).error, "not signed in") << c.name;
  }
}

TEST_F(HttpConfigSourceTest, SlowServersHitTheDeadline) {
  LoopbackServer server;
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
  } cases[] = {
      {"no answer",
       [&](httplib::Response& res) {
         // The stall outlasts both the 400 ms deadline and the 2000 ms bound below, so a client
         // that waited for the answer would fail the test.
         server.Stall(3000ms);
         res.set_content("{}", "application/json");
       }},
      // Each byte comes in well within a socket time-out; only a deadline for the whole call stops it.
      {"trickling body",
       [&](httplib::Response& res) {
         res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
           if (offset == 0) {
             sink.write("{", 1);
           } else {
             server.Stall(100ms);
             // Bounds the body: at one byte per 100 ms it would go on for about ten seconds,
             // unless the server is being torn down.
             if (server.released() || offset > 100) return false;
             sink.write(" ", 1);
           }
           return true;
         });
       }},
      // No length: the body ends when the connection does, and the deadline ending it must not make a
      // complete one of what came so far.
      {"whole object, then blanks without end",
       [&](httplib::Response& res) {
         res.set_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
           if (offset == 0) {
             // The 13 bytes are a complete object, so cutting the connection here could pass for
             // success. The blanks then follow every 50 ms, up to offset 1000, about 49 seconds in
             // all.
             sink.write(R"({"AdTime": 1})", 13);
           } else {
             server.Stall(50ms);
             if (server.released() || offset > 1000) return false;
             sink.write(" ", 1);
           }
           return true;
         });
       }},
      {"body cut off at the deadline",
       [&](httplib::Response& res) {
         res.set_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
           // The 26 bytes stop after a key without its value. The expected error is still the
           // time-out, not a complaint about bad JSON.
           if (offset == 0) sink.write(R"({"AdTime": 1, "HideAllAds")", 26);
           server.Stall(3000ms);
           return false;
         });
       }},
  };
  for (const auto& c : cases) {
    // The 400 ms apply to the sign-in as well, which the server answers without delay. A stalled
    // handler of an earlier case does not hold it up, since httplib serves connections from a pool
    // of threads.
    auto source = MakeSource(server.Url(), 400ms);
    ASSERT_TRUE(source.SignIn().ok);
    server.SetFetch(c.answer);
    auto start = Clock::now();
    auto r = source.Fetch({}, {});
    auto took = Clock::now() - start;
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, "timed out") << c.name;
    EXPECT_LT(took, 2000ms) << c.name;
  }
}

TEST_F(HttpConfigSourceTest, EndingTheWorldCancelsACallInFlight) {
  LoopbackServer server;
  rc_test::TempDir assets;
  RemoteConfigService::SetSourceOverride(
      RemoteConfigSourceChoice{RemoteConfigSourceChoice::Kind::Http, server.Url()});
  // Declared outside the block because it is read after the World has gone; the value that counts
  // is set at the end of the block.
  auto start = Clock::now();
  {
    WorldOptions o;
    o.assetsDir = assets.path();
    World world(std::move(o));
    auto& service = *RemoteConfigService::Instance();
    service.InitializeAsync();
    service.SignInAnonymouslyAsync();
    ASSERT_TRUE(rc_test::StepUntilRealtime(world, [&] { return service.IsSignedIn(); }));
    // Set only after the sign-in, so that just the fetch stalls, for 4000 ms, twice the time
    // allowed for the World to end.
    server.SetFetch([&](httplib::Response& res) {
      server.Stall(4000ms);
      res.set_content("{}", "application/json");
    });
    service.FetchCompleted.Subscribe(
        [](const ConfigResponse&) { ADD_FAILURE() << "completed after the World"; });
    service.FetchConfigsAsync({}, {});
    // The server counts a fetch before it runs the answer, so a count of 1 means the request has
    // arrived and the call is truly under way.
    ASSERT_TRUE(rc_test::StepUntilRealtime(world, [&] { return server.fetches == 1; }));
    // From here to the check below, little happens but the World's destruction, so that is what
    // gets timed.
    start = Clock::now();
  }
  EXPECT_LT(Clock::now() - start, 2000ms) << "the World waited for the slow call";
  rc_test::TempDir assets2;
  WorldOptions o;
  o.assetsDir = assets2.path();
  World next(std::move(o));
  // A late completion from the first World would have a chance to surface in these frames and trip
  // the failure in the handler above.
  next.StepFrames(5);  // nothing from the old service arrives here
}

// Raw bytes on 127.0.0.1: every connection is answered with `head`, then `repeat` again and again until
// the client goes or `limit` bytes in all were sent, then closed.
class RawServer {
 public:
  RawServer(std::string head, std::string repeat, size_t limit)
      : head_(std::move(head)), repeat_(std::move(repeat)), limit_(limit) {
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back. The socket listens before the thread starts, so a client can connect as soon as the
    // constructor returns.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    // The thread sees the flag within about 50 ms when idle. The listening socket is closed only
    // after the join, because the thread still polls it until then.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rc"; }
  // Adds up over all connections, so the limit holds for the server's whole life and not for each
  // client.
  std::atomic<size_t> sent{0};

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      std::string request;
      char buf[4096];
      // Reads the request up to the blank line that ends its headers before answering, and gives
      // up at 64 KiB or when the client closes.
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(conn, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      bool open = Send(conn, head_);
      while (open && !repeat_.empty() && sent < limit_ && !stop_) open = Send(conn, repeat_);
      ::close(conn);
    }
  }
  bool Send(int conn, const std::string& bytes) {
    // MSG_NOSIGNAL matters: the client is expected to hang up in the middle, and a plain send
    // could then raise SIGPIPE and end the test process. A short or failed send returns false,
    // which ends the stream.
    ssize_t n = ::send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<size_t>(n);
    return n == static_cast<ssize_t>(bytes.size());
  }

  std::string head_, repeat_;
  size_t limit_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// cpp-httplib grew its header buffer without end: one endless header line or endless headers took the
// game past 1 GB before the deadline.
TEST_F(HttpConfigSourceTest, AHeaderBlockBeyondItsCapFailsTheCallAtOnce) {
  constexpr size_t kLimit = 256u << 20;  // what the server sends at most
  struct Case {
    const char* name;
    std::string head, repeat;
  } cases[] = {
      {"an endless header line", "HTTP/1.1 200 OK\r\nX-Endless: ", std::string(4096, 'a')},
      {"endless headers", "HTTP/1.1 200 OK\r\n", "X-Many: b\r\n"},
      {"an endless status line", "HTTP/1.1 200 ", std::string(4096, 'c')},
  };
  for (auto& c : cases) {
    RawServer server(c.head, c.repeat, kLimit);
    auto source = MakeSource(server.Url());
    auto start = Clock::now();
    auto r = source.SignIn();
    EXPECT_FALSE(r.ok) << c.name;
    // The error must name the header cap. Together with the 2000 ms bound, against a default
    // time-out of 5000 ms, it shows that the cap ended the call and not the deadline.
    EXPECT_EQ(r.error, "sign-in: response headers beyond 64 KiB or 100 lines") << c.name;
    EXPECT_LT(Clock::now() - start, 2000ms) << c.name;
    // Counts what the system accepted for sending, which includes bytes in socket buffers the
    // client never read. The bound is therefore far above 64 KiB, yet well below the 256 MiB on
    // offer.
    EXPECT_LT(server.sent, 32u << 20) << c.name << ": the client read on";
  }

  // Just under the cap: a hundred headers of 600 bytes are a response like any other.
  std::string head = "HTTP/1.1 200 OK\r\n";
  // These 98 lines plus Content-Length and Connection make exactly 100. At 608 or 609 bytes each
  // they come to 59,672 bytes, which with the other lines stays below 64 KiB (65,536).
  for (int i = 0; i < 98; ++i) head += "X-H" + std::to_string(i) + ": " + std::string(600, 'h') + "\r\n";
  std::string body = std::string(R"({"idToken": ")") + kToken + "\"}";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // With nothing to repeat, the server sends this one response and closes the connection.
  RawServer server(head, "", kLimit);
  auto source = MakeSource(server.Url());
  auto r = source.SignIn();
  EXPECT_TRUE(r.ok) << r.error;
}

// https against a loopback server with a certificate made for the test: accepted only when trusted.
TEST_F(HttpConfigSourceTest, HttpsVerifiesTheServerCertificate) {
  rc_test::TempDir dir;
  auto cert = dir.path() / "cert.pem", key = dir.path() / "key.pem";
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp("openssl", "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key.c_str(), "-out",
           cert.c_str(), static_cast<char*>(nullptr));
    // Reached only if openssl could not be started. _exit leaves without running the exit handlers
    // and buffered output copied from the parent, and the 127 makes the parent skip the test.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    GTEST_SKIP() << "no openssl command to make a certificate";

  LoopbackServer server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
  auto trusted = MakeSource(server.Url("https"), 5000ms, cert.string());
  auto r = trusted.SignIn();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(trusted.Fetch({}, {}).ok);

  // The same server without the CA file: its certificate has no trusted issuer, so the sign-in
  // must fail and mention the certificate.
  auto untrusted = MakeSource(server.Url("https"));
  r = untrusted.SignIn();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  // Still 1 from the trusted source, so the untrusting client gave up before its request reached
  // the endpoint.
  EXPECT_EQ(server.signIns, 1);
}

}  // namespace
}  // namespace freeride
