// Ctrl-C, SIGTERM and SIGHUP while the host holds things to tidy up (a temporary data directory, worker
// processes, a scratch directory): once caught, a signal is noted instead of ending the process, the
// work stops at its next safe point and removes what it made, and the process then ends with the signal.
#pragma once

#include <stdexcept>
#include <thread>

namespace freeride::Interrupt {

// From now on SIGINT, SIGTERM and SIGHUP are noted, and SIGPIPE is ignored (a write to a closed pipe
// fails instead). Safe to call more than once.
void Catch();
// The first signal noted, 0 when none was (or when Catch was never called).
int Signal();
// Becomes readable once a signal is noted, for poll(); -1 before Catch.
int WakeFd();
// Ends the process with the noted signal, as if it had never been caught; returns when none was noted.
void EndIfNoted();

// Start-up has no frame at which to look for a signal, and a file that never answers can hold it there for
// ever. While one of these lives on the process's main thread, a signal noted ends the process half a
// second later unless the start-up is over by then (and the next frame ends the work, tidying up as
// usual). Elsewhere, or before Catch, it does nothing: work on other threads stops between sessions.
class StartUpWatch {
 public:
  StartUpWatch();
  ~StartUpWatch();
  StartUpWatch(const StartUpWatch&) = delete;
  StartUpWatch& operator=(const StartUpWatch&) = delete;

 private:
  [[maybe_unused]] int stop_[2] = {-1, -1};  // unused in the page, which has no watcher
  std::thread thread_;
};

// Thrown at a safe point of work that a signal stopped.
struct Interrupted : std::runtime_error {
  int signal;
  explicit Interrupted(int signal_);
};
// Throws Interrupted when a signal was noted.
void Check();

}  // namespace freeride::Interrupt
