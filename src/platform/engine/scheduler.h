// The World's deferred work, one per World: routines (a component's coroutines, resumed by the frame loop
// once their waits end), delayed calls of a component's registered operations by name, and tasks (the
// frames of Task<void>s started with Spawn, kept until they end). The frame loop runs routines and then
// delayed calls after Update, and lets finished tasks go after the systems' LateFrame.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/routine.h"

namespace freeride {

class Component;
struct TimeState;

// Scaled time accumulates in frame steps; a wait, a delay, a fixed step or a tween that ends "at" 3 s must
// not miss it by rounding.
inline constexpr double kTimeEpsilon = 1e-7;

class Scheduler {
 public:
  explicit Scheduler(const TimeState& time);  // the clocks the waits and delays are measured on
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutines(Component& owner);
  bool Invoke(Component& owner, std::string_view op, double delay, double interval);
  bool IsInvoking(const Component& owner, std::string_view op) const;
  void CancelInvoke(const Component& owner, std::string_view op);  // empty op: all of them
  // Runs `task` at once up to its first suspension; its frame lives until it ends or the World does.
  void Spawn(Task<void> task);

  // The frame loop's.
  void RunRoutines();
  void RunInvokes();
  void ReleaseFinishedTasks();
  // Destroys every routine and task still suspended and drops every delayed call (the World, before its
  // objects go).
  void Clear();

 private:
  struct RoutineEntry;
  struct InvokeEntry;
  void ResumeRoutine(RoutineEntry& entry);

  const TimeState& time_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  std::vector<Task<void>::Handle> tasks_;
  uint64_t nextRoutineId_ = 1;
};

}  // namespace freeride
