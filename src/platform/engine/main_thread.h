// The one way another thread hands work to the game: queued here, run at the start of the next frame.
#pragma once

#include <functional>

namespace freeride {

class MainThread {
 public:
  static void Post(std::function<void()> fn);  // thread-safe
  static void Drain();                         // main thread, once per frame
  static void Clear();                         // drops queued work (a new process state)
  static size_t Pending();
};

}  // namespace freeride
