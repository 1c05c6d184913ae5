#include "platform/audio/audio_output.h"

#include <atomic>

namespace freeride {
namespace {

// The host's one sound output (the device, or a file); made and ended on the main thread, read by the
// World it is attached to.
std::atomic<AudioOutput*> active{nullptr};

// A World's end of the output: publishes its model after every frame, and once more when the game
// goes to the background, since no frame runs there to say it is muted.
class AudioPublisher : public WorldSystem {
 public:
  World* world = nullptr;
  void LateFrame() override { Publish(); }
  void ApplicationPause(bool) override { Publish(); }

 private:
  void Publish() {
    if (AudioOutput* out = AudioOutput::Instance(); out && world && out->attached() == world)
      out->Publish(*world);
  }
};

}  // namespace

AudioOutput::AudioOutput() {
  active = this;
  for (auto& sound : ClipSynth::Sounds()) ClipSynth::Samples(sound);
}

AudioOutput::~AudioOutput() {
  AudioOutput* self = this;
  active.compare_exchange_strong(self, nullptr);
}

AudioOutput* AudioOutput::Instance() {
  return active;
}

void AudioOutput::Attach(World& world) {
  world_ = &world;
  world.System<AudioPublisher>().world = &world;
}

void AudioOutput::Publish(World& world) {
  BuildAudioScene(world, exchange_.back());
  exchange_.Publish();
}

void AudioOutput::Render(float* out, int frames) {
  mixer_.Render(exchange_.Latest(), out, frames);
}

void AttachAudioOutput(World& world) {
  if (AudioOutput* out = AudioOutput::Instance()) out->Attach(world);
}

}  // namespace freeride
