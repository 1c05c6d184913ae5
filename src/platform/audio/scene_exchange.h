// Hands AudioScenes from the main thread to the audio thread without locks or allocation: three buffers
// whose roles swap through one atomic. The writer fills back() and publishes it; the reader takes the
// newest published scene, or keeps the one it has when nothing new came.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/audio_scene.h"

namespace freeride {

class SceneExchange {
 public:
  AudioScene& back() { return buffers_[back_]; }  // the writer's
  void Publish() {
    back_ = middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & kIndex;
  }
  const AudioScene& Latest() {  // the reader's
    if (middle_.load(std::memory_order_acquire) & kFresh)
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return buffers_[front_];
  }

 private:
  static constexpr uint8_t kIndex = 3, kFresh = 4;
  std::array<AudioScene, 3> buffers_;
  uint8_t back_ = 0, front_ = 2;
  std::atomic<uint8_t> middle_{1};
};

}  // namespace freeride
