/*
 * Keeps each exposed parameter's current value beside the one it was exposed with, so ClearFloat
 * can undo any number of SetFloat calls; groups are looked up by name in the order they were
 * added.
 */
#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_mixer_group.h"

namespace freeride {

void AudioMixer::ExposeParameter(const std::string& parameter, float value) {
  // Exposing a name again replaces both values.
  parameters_[parameter] = Parameter{value, value};
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> out;
  for (auto& [name, p] : parameters_) out.push_back(name);
  return out;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  it->second.value = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  // Written only when the name is found; AudioMixerGroup::level() relies on this to keep its fixed
  // level otherwise.
  value = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  auto it = parameters_.find(parameter);
  if (it == parameters_.end()) return false;
  it->second.value = it->second.initial;
  return true;
}

void AudioMixer::AddGroup(AudioMixerGroup* group) {
  groups_.emplace_back(group);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (auto* group = g.get(); group && group->name() == name) return group;
  return nullptr;
}

}  // namespace freeride
