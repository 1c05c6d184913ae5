// Timed routines (coroutines owned by a component, resumed by the frame loop after their waits) and
// Task<T> (asynchronous work whose awaits resume on the main thread).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/engine/main_thread.h"

namespace freeride {

class Component;

// What a suspended routine waits for. Checked by the frame loop once per frame, after Update.
struct RoutineWait {
  enum class Kind { NextFrame, Seconds, Realtime, Until } kind = Kind::NextFrame;
  double seconds = 0;  // Seconds / Realtime: the length of the wait
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    double deadline = 0;        // resolved by the scheduler when the routine suspends
    long long suspendedAt = 0;  // frame of the suspension: a wait never ends in the same frame
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// co_await Wait::Seconds(3) and friends; only valid inside a Routine. Bind a Wait::Until awaiter to a
// named local before awaiting it: GCC 12 may destroy the temporaries of a co_await expression twice, and
// a predicate's captures would be freed twice.
struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

namespace Wait {
inline RoutineAwaiter NextFrame() {
  return {{RoutineWait::Kind::NextFrame, 0, {}}};
}
inline RoutineAwaiter Seconds(double s) {
  return {{RoutineWait::Kind::Seconds, s, {}}};
}
inline RoutineAwaiter Realtime(double s) {
  return {{RoutineWait::Kind::Realtime, s, {}}};
}
inline RoutineAwaiter Until(std::function<bool()> pred) {
  return {{RoutineWait::Kind::Until, 0, std::move(pred)}};
}
}  // namespace Wait

// Identifies a started routine, for StopRoutine.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// ---------------------------------------------------------------------------------------------------
// Asynchronous results. A service completes an Async<T> from any thread; the coroutine awaiting it
// resumes on its World's thread at the start of that World's next frame. If the awaiting coroutine was
// destroyed in the meantime (its World ended), the completion finds no waiter and does nothing.

template <class T>
class Async {
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    MainThreadQueue* queue = nullptr;  // the waiter's World's; alive while there is a waiter
  };

 public:
  Async() : state_(std::make_shared<State>()) {}

  // Thread-safe; the first completion wins.
  void Complete(T value) const {
    std::lock_guard lock(state_->mutex);
    if (state_->value) return;
    state_->value = std::move(value);
    if (state_->waiter) Wake(state_);
  }
  bool done() const {
    std::lock_guard lock(state_->mutex);
    return state_->value.has_value();
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool suspended = false;
    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->value.has_value();
    }
    bool await_suspend(std::coroutine_handle<> h) {
      std::lock_guard lock(state->mutex);
      if (state->value) return false;
      state->waiter = h;
      state->queue = MainThreadQueue::Instance();
      suspended = true;
      return true;
    }
    T await_resume() {
      std::lock_guard lock(state->mutex);
      state->waiter = {};
      suspended = false;
      return std::move(*state->value);
    }
    Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
    Awaiter(Awaiter&&) = default;
    ~Awaiter() {
      // Destroyed while suspended: the frame is going away, so nobody may resume it any more.
      if (suspended && state) {
        std::lock_guard lock(state->mutex);
        state->waiter = {};
      }
    }
  };
  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  static void Wake(const std::shared_ptr<State>& state) {  // with the state locked
    if (!state->queue) return;  // awaited where no World ran: nothing could resume it
    state->queue->Post([weak = std::weak_ptr<State>(state)] {
      auto s = weak.lock();
      if (!s) return;
      std::coroutine_handle<> h;
      {
        std::lock_guard lock(s->mutex);
        h = std::exchange(s->waiter, {});
      }
      if (h) h.resume();
    });
  }
  std::shared_ptr<State> state_;
};

// A Task hands over to the one it awaits, and back when that one ends, as a tail call. The browser build
// cannot take tail calls (its cooperative threads switch stacks by unwinding them), so there it resumes
// the other directly, a stack frame deeper each time: the same order, on a little more stack.
#if defined(__EMSCRIPTEN__)
#define FREERIDE_SYMMETRIC_TRANSFER 0
// Out of line: clang 14 turns a resume that ends a coroutine's step into a tail call of its own accord.
[[gnu::noinline]] inline void ResumeDirectly(std::coroutine_handle<> h) {
  h.resume();
}
#else
#define FREERIDE_SYMMETRIC_TRANSFER 1
#endif

namespace detail {
struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Final {
    bool await_ready() noexcept { return false; }
#if FREERIDE_SYMMETRIC_TRANSFER
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto c = h.promise().continuation;
      return c ? c : std::noop_coroutine();
    }
#else
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
      if (auto c = h.promise().continuation) ResumeDirectly(c);
    }
#endif
    void await_resume() noexcept {}
  };
  Final final_suspend() noexcept {
    return {};
  }
  void unhandled_exception() {
    error = std::current_exception();
  }
};
template <class T>
struct TaskResult : TaskPromiseBase {
  std::optional<T> result;
  template <class U>
  void return_value(U&& v) {
    result.emplace(std::forward<U>(v));
  }
};
template <>
struct TaskResult<void> : TaskPromiseBase {
  void return_void() {}
};
}  // namespace detail

// A lazily started coroutine with a result. Awaiting it from another Task runs it; Scheduler::Spawn runs
// a top-level Task at once up to its first suspension and keeps its frame until it finishes or the
// World ends.
template <class T = void>
class Task {
 public:
  struct promise_type : detail::TaskResult<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
#if FREERIDE_SYMMETRIC_TRANSFER
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    return handle_;
  }
#else
  void await_suspend(std::coroutine_handle<> caller) noexcept {
    handle_.promise().continuation = caller;
    ResumeDirectly(handle_);
  }
#endif
  T await_resume() {
    auto& p = handle_.promise();
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) return std::move(*p.result);
  }

  Handle Release() {
    return std::exchange(handle_, {});
  }

 private:
  explicit Task(Handle h) : handle_(h) {}
  Handle handle_;
};

}  // namespace freeride
