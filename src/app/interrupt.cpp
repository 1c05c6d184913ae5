#include "app/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace freeride::Interrupt {
namespace {

volatile sig_atomic_t g_signal = 0;
int g_wake[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int sig) {
  if (g_signal == 0) g_signal = sig;
  int saved = errno;
  char c = 1;
  [[maybe_unused]] auto n = ::write(g_wake[1], &c, 1);  // a full pipe is already readable
  errno = saved;
}

}  // namespace

void Catch() {
  if (g_wake[0] >= 0) return;
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;  // without it, signals keep their default
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // A reader that went away (`| head`) makes a failed write, which the work reports and tidies up after,
  // instead of a death by SIGPIPE that leaves everything behind.
  sa.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &sa, nullptr);
  sa.sa_handler = OnSignal;
  for (int sig : kSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup, a background job): keep that
    ::sigaction(sig, &sa, nullptr);
  }
}

int Signal() {
  return g_signal;
}

int WakeFd() {
  return g_wake[0];
}

void EndIfNoted() {
  int sig = g_signal;
  if (sig == 0) return;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached: the default action of these signals ends the process
}

StartUpWatch::StartUpWatch() {
  if (g_wake[0] < 0 || ::gettid() != ::getpid()) return;
  if (::pipe2(stop_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([wake = g_wake[0], stop = stop_[0]] {
    constexpr int kGraceMs = 500;
    pollfd fds[] = {{stop, POLLIN, 0}, {wake, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents != 0) return;
    int ready;
    while ((ready = ::poll(fds, 1, kGraceMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) EndIfNoted();  // the default action of these signals ends every thread
  });
}

StartUpWatch::~StartUpWatch() {
  if (thread_.joinable()) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(stop_[1], &c, 1);
    thread_.join();
  }
  for (int fd : stop_)
    if (fd >= 0) ::close(fd);
}

Interrupted::Interrupted(int signal_)
    : std::runtime_error(std::string("interrupted by SIG") + ::sigabbrev_np(signal_)), signal(signal_) {}

void Check() {
  if (int sig = g_signal) throw Interrupted(sig);
}

}  // namespace freeride::Interrupt
