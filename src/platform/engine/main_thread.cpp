#include "platform/engine/main_thread.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(fn));
}

void MainThreadQueue::Drain() {
  std::unique_lock lock(mutex_);
  if (items_.empty()) return;  // most frames: no deque is made (making one allocates)
  std::deque<std::function<void()>> batch;
  batch.swap(items_);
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

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void MainThread::Post(std::function<void()> fn) {
  if (World* world = World::Current()) world->mainThread().Post(std::move(fn));
}

size_t MainThread::Pending() {
  World* world = World::Current();
  return world ? world->mainThread().Pending() : 0;
}

MainThreadQueue* MainThreadQueue::Instance() {
  World* world = World::Current();
  return world ? &world->mainThread() : nullptr;
}

}  // namespace freeride
