// The vehicle package's shared settings: an asset that also carries a run-time choice. Loaded from the
// file are the mixer group its sounds go through and the behaviour presets (driving modes); the selected
// preset and the override flag start as the file says and are then the player's choice, made through
// SelectBehavior (the garage's driving mode). One per World, loaded at boot, so a preset chosen in the
// garage outlasts every scene load of the session; the choice itself is stored by the garage, not here.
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
  // 0..1: how fast the steering helper turns the car's velocity towards its heading (a full helper takes
  // a tenth of the slip angle away each 0.02 s step).
  float steeringHelper = 0.5f;
  // 0..1: the traction helper's strength, acting on the engine only: the most of the throttle it closes
  // while the driven wheels spin or the car slides sideways, and how far it pulls a driven tyre's torque
  // back to its grip. Low values let the car spin its wheels and drift. (The brakes' anti-lock is not part
  // of it: every car has that.)
  float tractionHelper = 0.5f;
  float angularDrag = 0.5f;  // 1/s: the yaw rate is damped by this share per second
  float maxSteerAngle = 35;  // degrees of the front wheels at full lock (less of it at speed)
};

class VehicleSettings : public Object {
 public:
  static constexpr const char* AssetName = "VehicleSettings";
  static constexpr const char* FileName = "vehicle-settings.json";

  Ref<AudioMixerGroup> audioMixerGroup;  // may be none
  std::vector<BehaviorPreset> behaviorPresets;
  // The run-time choice (SelectBehavior), starting as loaded.
  int selectedBehaviorIndex = 0;
  bool overrideBehavior = false;  // the selected preset replaces every vehicle's own handling

  // The selected preset, or null when the index is outside the list.
  const BehaviorPreset* SelectedBehavior() const;
  // The driving mode chosen at run time: puts preset `index` in force for every vehicle (selects it and
  // sets the override flag) and returns it. Null, with the settings unchanged, when the index is outside
  // the list.
  const BehaviorPreset* SelectBehavior(int index);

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
