// What the mixer hears of a World in one frame: the listener and every sounding voice, copied out of the
// audio model so the audio thread never touches the World. Fixed size, so handing it over allocates
// nothing; it holds no pointer into the World (clip samples outlive it, see clip_synth.h).
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/clip_synth.h"
#include "platform/engine/math.h"

namespace freeride {

class World;

struct VoiceState {
  uint64_t id = 0;  // new for every Play and one-shot; the mixer keeps a voice's place by it
  const ClipSamples* clip = nullptr;
  float volume = 0;  // the source's level times its mixer groups' gain; 0 is silent
  float pitch = 1;
  bool loop = false;
  float spatialBlend = 0;  // 0 two-dimensional, 1 placed at `position`
  float minDistance = 1, maxDistance = 500;
  Vector3 position;
};

struct AudioScene {
  static constexpr int kMaxVoices = 64;
  Vector3 listenerPosition;
  Vector3 listenerRight = Vector3::right();
  bool muted = false;  // the game is not heard (a full-screen ad covers it, or it is in the background)
  int voiceCount = 0;
  std::array<VoiceState, kMaxVoices> voices;
};

// Fills `scene` from `world` (main thread): the listener is the main camera (the origin facing +Z when
// there is none); every enabled source with a sounding clip or one-shot that has samples adds a voice,
// up to kMaxVoices. Muted sources are kept, silent, so they resume where they are.
void BuildAudioScene(World& world, AudioScene& scene);

}  // namespace freeride
