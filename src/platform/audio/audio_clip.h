// A sound asset: its name and length. Scenes name clips; the World owns them (see audio_assets.h).
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace freeride {

class AudioClip : public Object {
 public:
  AudioClip(std::string name, float length) : name_(std::move(name)), length_(length) {}
  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds

 private:
  std::string name_;
  float length_;
};

}  // namespace freeride
