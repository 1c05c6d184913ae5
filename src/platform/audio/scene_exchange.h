// Hands AudioScenes from the main thread to the audio thread without locks or allocation: three buffers
// whose roles swap through one atomic. The writer fills back() and publishes it; the reader takes the
// newest published scene, or keeps the one it has when nothing new came. The swap is only sound with one
// writer and one reader: each side belongs to the first thread that uses it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/audio/audio_scene.h"
#include "platform/engine/assert.h"

namespace freeride {

class SceneExchange {
 public:
  AudioScene& back() {  // the writer's
    FREERIDE_ASSERT(writer_.Mine());
    return buffers_[back_];
  }
  void Publish() {
    FREERIDE_ASSERT(writer_.Mine());
    back_ = middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & kIndex;
  }
  const AudioScene& Latest() {  // the reader's
    FREERIDE_ASSERT(reader_.Mine());
    if (middle_.load(std::memory_order_acquire) & kFresh)
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return buffers_[front_];
  }

 private:
  // The thread a side belongs to: claimed by its first call, without a lock or allocation.
  class Side {
   public:
    bool Mine() {
      const std::thread::id me = std::this_thread::get_id();
      std::thread::id owner;
      return owner_.compare_exchange_strong(owner, me, std::memory_order_relaxed) || owner == me;
    }

   private:
    std::atomic<std::thread::id> owner_{};
  };

  static constexpr uint8_t kIndex = 3, kFresh = 4;
  std::array<AudioScene, 3> buffers_;
  uint8_t back_ = 0, front_ = 2;
  std::atomic<uint8_t> middle_{1};
  Side writer_, reader_;
};

}  // namespace freeride
