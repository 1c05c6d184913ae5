// Where the game's sound goes: one per process while something listens (the sound device of `play`, a WAV
// file of `run`). Every World booted meanwhile feeds it: at the end of each frame (and when the game goes
// to the background) the World's audio model is copied into a scene for the mixer, which the listener's
// thread renders at its own pace.
#pragma once

#include "platform/audio/scene_exchange.h"
#include "platform/audio/software_mixer.h"
#include "platform/engine/world.h"

namespace freeride {

class AudioOutput {
 public:
  AudioOutput();  // becomes the process's output; makes the game's sounds now rather than mid-game
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The open output, or null. Main thread.
  static AudioOutput* Instance();

  // `world` feeds this output from now on (the last World attached is the one heard). Main thread.
  void Attach(World& world);
  World* attached() const { return world_; }
  // Copies `world`'s model for the mixer; the attached World does this itself every frame.
  void Publish(World& world);

  // The listener's thread: `frames` stereo frames of the newest scene. Allocates nothing, takes no lock.
  void Render(float* out, int frames);

 private:
  SceneExchange exchange_;
  SoftwareMixer mixer_;
  World* world_ = nullptr;
};

// Lets a newly booted World feed the open output, if there is one.
void AttachAudioOutput(World& world);

}  // namespace freeride
