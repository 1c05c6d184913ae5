// The vehicle package's shared settings asset: the mixer group its sounds go through and the behaviour
// presets (driving modes) with the one that is selected. One per World, loaded at boot, so a preset
// chosen in the garage outlasts every scene load of the session.
//
// assets/vehicle-settings.json:
//   {"audioMixerGroup": "RCC_Mixer/Master",
//    "behaviorPresets": [{"name": "Simulator", "steeringHelper": 0.3, "tractionHelper": 0.6,
//                         "angularDrag": 0.3, "maxSteerAngle": 30}, ...],
//    "selectedBehaviorIndex": 0, "overrideBehavior": false}
// The group is "MIXER/GROUP" or null and must already be loaded (LoadAudioAssets first). A preset needs a
// name; the helpers lie in 0..1, the drag is >= 0 and the steer angle in 1..89 degrees.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer_group.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace freeride {

struct BehaviorPreset {
  std::string name;
  float steeringHelper = 0.5f;  // 0..1: how fast the car's yaw follows the steering
  float tractionHelper = 0.5f;  // 0..1: how fast sideways slip dies out; low values drift
  float angularDrag = 0.5f;     // damping of the yaw rate, per second
  float maxSteerAngle = 35;     // front-wheel angle at full lock, degrees
};

class VehicleSettings : public Object {
 public:
  static constexpr const char* AssetName = "VehicleSettings";
  static constexpr const char* FileName = "vehicle-settings.json";

  Ref<AudioMixerGroup> audioMixerGroup;  // may be none
  std::vector<BehaviorPreset> behaviorPresets;
  int selectedBehaviorIndex = 0;
  bool overrideBehavior = false;  // the selected preset replaces every vehicle's own handling

  // The selected preset, or null when the index is outside the list.
  const BehaviorPreset* SelectedBehavior() const;

  // The current World's settings asset; null when it was never loaded (a broken build).
  static VehicleSettings* Instance();
};

// Reads `assetsDir/vehicle-settings.json` of `world` (which must be current) and registers the asset.
// A missing or malformed file is an error line and leaves the World without settings; a bad preset is an
// error line and is left out. Returns the asset or null.
VehicleSettings* LoadVehicleSettings(World& world);
VehicleSettings* LoadVehicleSettings(World& world, const std::filesystem::path& file);

// For code and tests that build the asset directly; replaces the World's settings. `mixerGroup` names a
// loaded group ("RCC_Mixer/Master") or is empty for none.
VehicleSettings* AddVehicleSettings(World& world, std::vector<BehaviorPreset> presets,
                                    const std::string& mixerGroup = "");

}  // namespace freeride
