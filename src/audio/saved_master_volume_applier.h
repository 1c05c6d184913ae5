// Sets the stored master volume on the vehicle package's mixer once, when the gameplay scene starts.
// It writes nothing; the menu's slider owns the stored value.
#pragma once

#include <string>

#include "audio/master_volume.h"
#include "platform/engine/world.h"

namespace freeride {

class SavedMasterVolumeApplier : public Component {
 public:
  // Authored.
  std::string exposedParameter = MasterVolume::DefaultParameter;
  float minDB = MasterVolume::DefaultMinDB;
  float maxDB = MasterVolume::DefaultMaxDB;

  static void Describe(TypeTable<SavedMasterVolumeApplier>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
