// A sound asset: its name, length and samples. Scenes name clips; the World owns them (see audio_assets.h).
// The samples are made by the game's synthesiser (clip_synth.h) the first time an output needs them, so a
// session that plays no sound never pays for them; a clip built with a length only is silent.
#pragma once

#include <string>

#include "platform/audio/clip_synth.h"
#include "platform/engine/object.h"

namespace freeride {

class AudioClip : public Object {
 public:
  AudioClip(std::string name, float length) : name_(std::move(name)), length_(length) {}
  // A clip of the synthesiser's `sound` (one of ClipSynth::Sounds()), as long as that sound.
  AudioClip(std::string name, std::string sound)
      : name_(std::move(name)), length_(ClipSynth::Length(sound)), sound_(std::move(sound)) {}
  // A clip of given samples (tests, sounds made in code), kept for the rest of the process.
  AudioClip(std::string name, const ClipSamples* samples)
      : name_(std::move(name)), length_(samples->seconds()), samples_(samples) {}

  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds
  const std::string& sound() const { return sound_; }
  // The samples, made on first use; null for a silent clip. Main thread.
  const ClipSamples* samples() const {
    if (!samples_ && !sound_.empty()) samples_ = ClipSynth::Samples(sound_);
    return samples_;
  }

 private:
  std::string name_;
  float length_;
  std::string sound_;
  mutable const ClipSamples* samples_ = nullptr;
};

}  // namespace freeride
