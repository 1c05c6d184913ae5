// Ad SDK callbacks may arrive on the SDK's own thread. A handler made here runs its body with the live
// component on the main thread: at once when the SDK calls on the main thread, otherwise from the main
// thread's queue at the start of the next frame. A component that is gone by then is not called.
#pragma once

#include <thread>
#include <utility>

#include "platform/engine/main_thread.h"
#include "platform/engine/object.h"

namespace freeride {

// `body(T&, args...)`. Make the handler on the main thread: that is the thread it compares against.
template <class T, class F>
auto OnMainThread(Ref<T> self, F body) {
  return [self, body, mainThread = std::this_thread::get_id()](const auto&... args) {
    if (std::this_thread::get_id() == mainThread) {
      if (T* target = self.get()) body(*target, args...);
      return;
    }
    MainThread::Post([self, body, ... copies = args] {
      if (T* target = self.get()) body(*target, copies...);
    });
  };
}

}  // namespace freeride
