// A group of a mixer, which sources and packages route their sound through. Groups form a tree under the
// mixer's "Master": each one's level (a fixed fader in dB, or an exposed parameter of its mixer) applies
// to everything routed into it and into the groups below it.
#pragma once

#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/object.h"

namespace freeride {

class AudioMixerGroup : public Object {
 public:
  // At or below this level a group is silent, as a fader pulled to the bottom.
  static constexpr float kSilentDB = -80;

  AudioMixerGroup(std::string name, AudioMixer* mixer) : name_(std::move(name)), mixer_(mixer) {}
  const std::string& name() const { return name_; }  // "Master", without the mixer's name
  AudioMixer* audioMixer() const { return mixer_.get(); }

  // The group this one feeds; none for the mixer's top group.
  AudioMixerGroup* parent() const { return parent_.get(); }
  void SetParent(AudioMixerGroup* parent) { parent_ = parent; }
  // The fader: the exposed `parameter` of the mixer when one is named, else the fixed `level` in dB.
  void SetLevel(float level) { level_ = level; }
  void SetLevelParameter(std::string parameter) { levelParameter_ = std::move(parameter); }
  const std::string& levelParameter() const { return levelParameter_; }
  float level() const;  // dB, this group's own fader

  // The amplitude factor from this group to the output: every fader on the way, multiplied.
  float Gain() const;

 private:
  std::string name_;
  Ref<AudioMixer> mixer_;
  Ref<AudioMixerGroup> parent_;
  float level_ = 0;
  std::string levelParameter_;
};

// 10^(dB/20); 0 at or below kSilentDB.
float DecibelsToGain(float decibels);

}  // namespace freeride
