// A group of a mixer, which sources and packages route their sound through.
#pragma once

#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/object.h"

namespace freeride {

class AudioMixerGroup : public Object {
 public:
  AudioMixerGroup(std::string name, AudioMixer* mixer) : name_(std::move(name)), mixer_(mixer) {}
  const std::string& name() const { return name_; }  // "Master", without the mixer's name
  AudioMixer* audioMixer() const { return mixer_.get(); }

 private:
  std::string name_;
  Ref<AudioMixer> mixer_;
};

}  // namespace freeride
