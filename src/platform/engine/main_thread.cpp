#include "platform/engine/main_thread.h"

#include <deque>
#include <mutex>

#include "platform/engine/log.h"
#include "platform/engine/routine.h"

namespace freeride {
namespace {
struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
};
Queue& TheQueue() {
  static Queue q;
  return q;
}
}  // namespace

void MainThread::Post(std::function<void()> fn) {
  auto& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(fn));
}

void MainThread::Drain() {
  auto& q = TheQueue();
  std::unique_lock lock(q.mutex);
  if (q.items.empty()) return;  // most frames: no deque is made (making one allocates)
  std::deque<std::function<void()>> batch;
  batch.swap(q.items);
  lock.unlock();
  // Work posted by this batch waits for the next frame, so a chain of posts cannot stall a frame.
  for (auto& fn : batch) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error("Exception in work handed to the main thread: {}", e.what());
    }
  }
}

void MainThread::Clear() {
  auto& q = TheQueue();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(q.mutex);
    dropped.swap(q.items);
  }
}

size_t MainThread::Pending() {
  auto& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return q.items.size();
}

namespace detail {
void PostToMainThread(std::function<void()> fn) {
  MainThread::Post(std::move(fn));
}
}  // namespace detail

}  // namespace freeride
