// The one way another thread hands work to the game: queued with its World, run at the start of that
// World's next frame on the thread that runs it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace freeride {

// One World's queue of handed-over work; it goes with its World, work still queued included.
class MainThreadQueue {
 public:
  static MainThreadQueue* Instance();  // the current World's; null where no World is current

  void Post(std::function<void()> fn);  // thread-safe
  void Drain();                         // the World's thread, once per frame
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> items_;
};

// The calling thread's World's queue (a thread the game started posts to the World that started it).
// Work posted where no World is current has no game to run in and is dropped.
class MainThread {
 public:
  static void Post(std::function<void()> fn);  // thread-safe
  static size_t Pending();
};

}  // namespace freeride
