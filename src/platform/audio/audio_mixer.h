// A mixer asset with exposed float parameters (levels in dB) and its groups.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace freeride {

class AudioMixerGroup;

class AudioMixer : public Object {
 public:
  explicit AudioMixer(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // Makes `parameter` settable by name, starting at `value` (0 dB unless given).
  void ExposeParameter(const std::string& parameter, float value = 0);
  std::vector<std::string> exposedParameters() const;

  // Each reports whether the mixer exposes the parameter; an unknown name changes nothing.
  bool SetFloat(std::string_view parameter, float value);
  bool GetFloat(std::string_view parameter, float& value) const;
  bool ClearFloat(std::string_view parameter);  // back to the value it was exposed with

  void AddGroup(AudioMixerGroup* group);
  const std::vector<Ref<AudioMixerGroup>>& groups() const { return groups_; }
  AudioMixerGroup* FindGroup(std::string_view name) const;

 private:
  struct Parameter {
    float value;
    float initial;
  };
  std::string name_;
  std::map<std::string, Parameter, std::less<>> parameters_;
  std::vector<Ref<AudioMixerGroup>> groups_;
};

}  // namespace freeride
