#include "platform/web/cooperative_threads.h"

#include <emscripten/fiber.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

// pthread_create, _join, _detach and _cond_timedwait replace the single-threaded libc's weak stubs;
// pthread_cond_wait, which its stubs define strongly, is reached through the linker's --wrap.
// Mutexes stay the stubs' no-ops: a cooperative thread only gives way where it waits.

namespace freeride::web {
namespace {

constexpr size_t kStackBytes = 512 * 1024;
constexpr size_t kUnwindBytes = 64 * 1024;  // the call stack a fiber saves when it gives way

struct Cooperative {
  emscripten_fiber_t fiber{};
  std::unique_ptr<char[]> stack{new char[kStackBytes]};
  std::unique_ptr<char[]> unwind{new char[kUnwindBytes]};
  void* (*entry)(void*) = nullptr;
  void* arg = nullptr;
  void* result = nullptr;
  bool done = false;
  bool detached = false;
};

struct Scheduler {
  emscripten_fiber_t main{};
  std::unique_ptr<char[]> mainUnwind{new char[kUnwindBytes]};
  Cooperative* running = nullptr;  // null on the main thread
  std::vector<std::unique_ptr<Cooperative>> threads;

  Scheduler() { emscripten_fiber_init_from_current_context(&main, mainUnwind.get(), kUnwindBytes); }
};

Scheduler& TheScheduler() {
  static Scheduler scheduler;
  return scheduler;
}

void Start(void* p) {
  auto* t = static_cast<Cooperative*>(p);
  t->result = t->entry(t->arg);
  t->done = true;
  emscripten_fiber_swap(&t->fiber, &TheScheduler().main);
}

void Resume(Cooperative& t) {
  Scheduler& s = TheScheduler();
  if (t.done) return;
  s.running = &t;
  emscripten_fiber_swap(&s.main, &t.fiber);
  s.running = nullptr;
}

void Forget(Cooperative* t) {
  auto& all = TheScheduler().threads;
  all.erase(std::remove_if(all.begin(), all.end(), [t](auto& p) { return p.get() == t; }), all.end());
}

// A thread gives the main thread back; the main thread, having nothing to give way to, runs the others.
void GiveWay() {
  Scheduler& s = TheScheduler();
  if (Cooperative* t = s.running) {
    emscripten_fiber_swap(&t->fiber, &s.main);
  } else {
    RunCooperativeThreads();
  }
}

}  // namespace

void RunCooperativeThreads() {
  Scheduler& s = TheScheduler();
  if (s.running) return;
  // By index: a thread may start another while it runs.
  for (size_t i = 0; i < s.threads.size(); ++i) Resume(*s.threads[i]);
  std::vector<Cooperative*> finished;
  for (auto& t : s.threads)
    if (t->done && t->detached) finished.push_back(t.get());
  for (auto* t : finished) Forget(t);
}

}  // namespace freeride::web

using freeride::web::Cooperative;
using freeride::web::GiveWay;
using freeride::web::TheScheduler;

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*entry)(void*), void* arg) {
  auto t = std::make_unique<Cooperative>();
  t->entry = entry;
  t->arg = arg;
  emscripten_fiber_init(&t->fiber, &freeride::web::Start, t.get(), t->stack.get(), freeride::web::kStackBytes,
                        t->unwind.get(), freeride::web::kUnwindBytes);
  *thread = reinterpret_cast<pthread_t>(t.get());
  TheScheduler().threads.push_back(std::move(t));
  return 0;
}

int pthread_join(pthread_t thread, void** result) {
  auto* t = reinterpret_cast<Cooperative*>(thread);
  while (!t->done) {
    if (TheScheduler().running)
      GiveWay();
    else
      freeride::web::Resume(*t);
  }
  if (result) *result = t->result;
  freeride::web::Forget(t);
  return 0;
}

int pthread_detach(pthread_t thread) {
  auto* t = reinterpret_cast<Cooperative*>(thread);
  t->detached = true;
  if (t->done) freeride::web::Forget(t);
  return 0;
}

// Waking up without a notification is allowed: every wait rechecks its condition (and a timed one its
// deadline) and waits again.
int __wrap_pthread_cond_wait(pthread_cond_t*, pthread_mutex_t*) {
  GiveWay();
  return 0;
}

int pthread_cond_timedwait(pthread_cond_t*, pthread_mutex_t*, const struct timespec* deadline) {
  GiveWay();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec > deadline->tv_sec || (now.tv_sec == deadline->tv_sec && now.tv_nsec >= deadline->tv_nsec))
    return ETIMEDOUT;
  return 0;
}

int pthread_setname_np(pthread_t, const char*) {
  return 0;  // the page's debugger shows one thread
}

int sched_yield() {
  GiveWay();
  return 0;
}

}  // extern "C"
