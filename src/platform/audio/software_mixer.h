// The software mixer: turns an AudioScene into 48 kHz stereo float samples. It keeps each voice's place
// in its clip between calls (by the voice's id), resamples by the voice's pitch, places 3D voices by
// distance and side relative to the listener, and ramps every level across a buffer so changes never
// click. Silent voices (muted, zero volume, a group pulled to the bottom) only move their place on. A
// limiter keeps the sum under a ceiling.
// One thread renders: the device's callback, or the writer of a WAV file.
#pragma once

#include <array>

#include "platform/audio/audio_scene.h"

namespace freeride {

class SoftwareMixer {
 public:
  // Overwrites `out` with `frames` interleaved stereo frames (left, right) of `scene`. Allocates nothing.
  void Render(const AudioScene& scene, float* out, int frames);

  // Voices that have a place in the mix (sounding, silent or finished but still listed).
  int voiceCount() const;

  // The mix never goes over this level: louder moments are turned down as a whole, and the gain comes
  // back by kLimiterRecovery a second.
  static constexpr float kCeiling = 0.95f;
  static constexpr float kLimiterRecovery = 1.f;
  float limiterGain() const { return limiterGain_; }

 private:
  struct Voice {
    uint64_t id = 0;
    const ClipSamples* clip = nullptr;
    double position = 0;  // in the clip's samples
    float pitch = 1;
    bool loop = false;
    float gainLeft = 0, gainRight = 0;  // reached at the end of the last buffer
    bool used = false, seen = false, finished = false;
  };
  Voice* Find(uint64_t id);
  static void Mix(Voice& v, float targetLeft, float targetRight, float* out, int frames);
  void Limit(float* out, int frames);

  std::array<Voice, AudioScene::kMaxVoices> voices_;
  float limiterGain_ = 1;
};

}  // namespace freeride
