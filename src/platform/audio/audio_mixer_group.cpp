#include "platform/audio/audio_mixer_group.h"

#include <cmath>

namespace freeride {

float DecibelsToGain(float decibels) {
  if (!(decibels > AudioMixerGroup::kSilentDB)) return 0;  // NaN too
  return std::pow(10.f, decibels / 20);
}

float AudioMixerGroup::level() const {
  float value = level_;
  if (!levelParameter_.empty())
    if (auto* m = mixer_.get()) m->GetFloat(levelParameter_, value);
  return value;
}

float AudioMixerGroup::Gain() const {
  float gain = 1;
  // The loader only lets a group feed one listed before it, so the chain ends; the bound is for groups
  // wired by hand.
  int hops = 0;
  for (const AudioMixerGroup* g = this; g && gain > 0 && hops < 64; g = g->parent(), ++hops)
    gain *= DecibelsToGain(g->level());
  return gain;
}

}  // namespace freeride
