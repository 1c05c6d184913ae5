/*
 * Runs three kinds of deferred work: coroutines owned by components, delayed calls by operation
 * name, and free-standing tasks. Coroutines run at once up to their first wait, then RunRoutines
 * resumes those whose wait is over; RunInvokes does the same for calls that are due. Both loops
 * run code that may start, stop or cancel entries, so stopping only marks an entry and the loop's
 * final sweep erases it. Entries are held by pointer, which keeps references to them valid while
 * the lists grow. Due times and frame checks are read from the shared TimeState.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/guard.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

struct Scheduler::RoutineEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  Routine::Handle handle;
  // True while the coroutine is executing, when its frame must not be destroyed.
  bool running = false;
  // Set for finished routines as well as stopped ones; the entry then waits for the sweep in
  // RunRoutines.
  bool stopped = false;
};

struct Scheduler::InvokeEntry {
  Component* owner = nullptr;
  std::string op;
  double due = 0;
  // Zero or less means a single call.
  double interval = -1;
  long long createdFrame = 0;
  bool cancelled = false;
};

// Rethrows to learn the type, then logs and swallows it, so a failing routine ends alone and the
// exception does not reach the frame loop.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Routine failed: {}", e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown exception");
  }
}

void RoutineAwaiter::await_suspend(Routine::Handle h) noexcept {
  // Parks the wait in the promise, where ResumeRoutine and RunRoutines read it once the coroutine
  // has suspended.
  h.promise().wait = std::move(wait);
}

Scheduler::Scheduler(const TimeState& time) : time_(time) {}

Scheduler::~Scheduler() {
  Clear();
}

void Scheduler::Clear() {
  for (auto& r : routines_)
    if (r && r->handle) r->handle.destroy();
  routines_.clear();
  for (auto h : tasks_) h.destroy();
  tasks_.clear();
  invokes_.clear();
}

// ---- routines

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
  // Release passes ownership of the frame to this function, so the refusal below has to destroy
  // it.
  auto handle = routine.Release();
  if (!handle) return {};
  if (!owner.gameObject() || !owner.gameObject()->activeInHierarchy() || owner.destroyRequested_) {
    Log::Warning("Coroutine couldn't be started because the game object '{}' is inactive",
                 owner.gameObject() ? owner.gameObject()->name() : std::string("?"));
    handle.destroy();
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = &owner;
  entry->handle = handle;
  RoutineEntry& ref = *entry;
  routines_.push_back(std::move(entry));
  RoutineHandle result{ref.id};
  // The first stretch runs inside this call. A routine that never waits is already finished when
  // its handle is returned.
  ResumeRoutine(ref);
  return result;
}

void Scheduler::ResumeRoutine(RoutineEntry& entry) {
  entry.running = true;
  entry.handle.resume();
  entry.running = false;
  // Covers a routine that stopped itself: StopRoutine could only mark it while it ran, so its
  // frame is destroyed here, once it has suspended.
  if (entry.stopped || entry.handle.done()) {
    entry.handle.destroy();
    entry.handle = {};
    entry.stopped = true;
    return;
  }
  auto& p = entry.handle.promise();
  p.suspendedAt = time_.frameCount;
  switch (p.wait.kind) {
    case RoutineWait::Kind::Seconds:
      // The deadline is fixed at suspension: a 2.5 s wait begun at time 10 ends at 12.5.
      p.deadline = time_.time + p.wait.seconds;
      break;
    case RoutineWait::Kind::Realtime:
      p.deadline = time_.realtime + p.wait.seconds;
      break;
    default:
      break;
  }
}

void Scheduler::StopRoutine(RoutineHandle handle) {
  for (auto& r : routines_)
    if (r && r->id == handle.id && !r->stopped) {
      r->stopped = true;
      if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

void Scheduler::StopRoutines(Component& owner) {
  for (auto& r : routines_)
    if (r && r->owner == &owner && !r->stopped) {
      r->stopped = true;
      if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

void Scheduler::RunRoutines() {
  // Goes by index and rereads the size, because a resumed routine may start others and grow the
  // list.
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry* r = routines_[i].get();
    if (r->stopped || !r->handle) continue;
    auto& p = r->handle.promise();
    // Resumes a routine at most once a frame, and not in the frame it suspended in, so one started
    // during this loop waits for the next.
    if (p.suspendedAt >= time_.frameCount) continue;
    bool ready = false;
    switch (p.wait.kind) {
      case RoutineWait::Kind::NextFrame:
        ready = true;
        break;
      case RoutineWait::Kind::Seconds:
        ready = time_.time + kTimeEpsilon >= p.deadline;
        break;
      case RoutineWait::Kind::Realtime:
        ready = time_.realtime + kTimeEpsilon >= p.deadline;
        break;
      case RoutineWait::Kind::Until:
        ready = !p.wait.predicate || p.wait.predicate();
        break;
    }
    // Checked again because the predicate runs outside code that may have stopped this routine and
    // emptied its handle.
    if (ready && !r->stopped) ResumeRoutine(*r);
  }
  std::erase_if(routines_, [](auto& r) { return r->stopped && !r->running; });
}

// ---- delayed calls

bool Scheduler::Invoke(Component& owner, std::string_view op, double delay, double interval) {
  // Accepts only a registered operation that takes no argument, since the later call has none to
  // pass.
  const ComponentType* type = owner.type();
  if (!type || !type->FindOp(op) || type->FindOp(op)->arg != ArgKind::None) {
    Log::Error("Trying to Invoke method: {}.{} couldn't be called.", type ? type->name : "?", op);
    return false;
  }
  auto e = std::make_unique<InvokeEntry>();
  e->owner = &owner;
  e->op = std::string(op);
  e->due = time_.time + std::max(0.0, delay);
  e->interval = interval;
  e->createdFrame = time_.frameCount;
  invokes_.push_back(std::move(e));
  return true;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view op) const {
  for (auto& e : invokes_)
    if (!e->cancelled && e->owner == &owner && (op.empty() || e->op == op)) return true;
  return false;
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view op) {
  for (auto& e : invokes_)
    if (e->owner == &owner && (op.empty() || e->op == op)) e->cancelled = true;
}

void Scheduler::RunInvokes() {
  for (size_t i = 0; i < invokes_.size(); ++i) {
    InvokeEntry* e = invokes_[i].get();
    // Even a zero delay waits for the frame after the one it was requested in.
    if (e->cancelled || e->createdFrame >= time_.frameCount || time_.time + kTimeEpsilon < e->due) continue;
    if (e->interval > 0) {
      // Counts from the due time, not from now, so late frames do not add up: due at 1.0 every 0.5
      // s and called at 1.02, it is next due at 1.5.
      e->due += e->interval;
    } else {
      // Marked before the call, so that inside the operation IsInvoking no longer counts this
      // entry and a new Invoke of the same name stands on its own.
      e->cancelled = true;
    }
    Component* owner = e->owner;
    std::string op = e->op;  // the entry may move while the call adds invokes
    Guarded(owner, op.c_str(), [owner, &op] { ComponentRegistry::Call(*owner, op, {}); });
  }
  std::erase_if(invokes_, [](auto& e) { return e->cancelled; });
}

void Scheduler::Spawn(Task<void> task) {
  auto h = task.Release();
  h.resume();
  if (h.done()) {
    h.destroy();
  } else {
    tasks_.push_back(h);
  }
}

void Scheduler::ReleaseFinishedTasks() {
  // Only looks for ended tasks: after Spawn's first resume, the scheduler does not resume a task
  // again.
  std::erase_if(tasks_, [](Task<void>::Handle h) {
    if (!h.done()) return false;
    h.destroy();
    return true;
  });
}

}  // namespace freeride
