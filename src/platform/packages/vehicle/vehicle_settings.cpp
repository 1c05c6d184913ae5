/*
 * Turns a JSON settings file into the World's VehicleSettings asset and answers which preset is
 * selected. The loader gathers the file's values in locals, has AddVehicleSettings create and
 * register the asset, then writes the group, index and flag onto it. An unopened file or a root
 * that is not an object ends the load with null, while a bad entry inside is logged and the rest
 * still loads.
 */
#include "platform/packages/vehicle/vehicle_settings.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/log.h"

namespace freeride {
namespace {

constexpr const char* kWhat = "Vehicle settings";

// One optional number of a preset within [lo, hi]; false with the reason when it is bad.
bool ReadNumber(const Json& entry, const char* key, float lo, float hi, float& out, std::string& why) {
  // An absent key is no error: `out` keeps the default of BehaviorPreset, such as 35 degrees for
  // maxSteerAngle.
  if (!entry.contains(key)) return true;
  const Json& v = entry[key];
  // Both bounds are inclusive: a steeringHelper of 1 passes, 1.01 is refused.
  if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
    why = fmt::format("\"{}\" must be a number from {} to {}", key, lo, hi);
    return false;
  }
  out = v.get<float>();
  return true;
}

bool ReadPreset(const Json& entry, BehaviorPreset& out, std::string& why) {
  if (!entry.is_object()) {
    why = "expected an object";
    return false;
  }
  // One unknown key refuses the whole preset, so a misspelt name is reported instead of quietly
  // leaving a default in force.
  for (auto& [key, value] : entry.items()) {
    (void)value;
    if (key != "name" && key != "steeringHelper" && key != "tractionHelper" && key != "angularDrag" &&
        key != "maxSteerAngle") {
      why = fmt::format("unknown key \"{}\"", key);
      return false;
    }
  }
  if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty()) {
    why = "a preset needs a \"name\"";
    return false;
  }
  out.name = entry["name"].get<std::string>();
  // The chain stops at the first bad number, so `why` describes that one. `out` may be partly
  // filled by then and must be dropped on false.
  return ReadNumber(entry, "steeringHelper", 0, 1, out.steeringHelper, why) &&
         ReadNumber(entry, "tractionHelper", 0, 1, out.tractionHelper, why) &&
         ReadNumber(entry, "angularDrag", 0, 100, out.angularDrag, why) &&
         ReadNumber(entry, "maxSteerAngle", 1, 89, out.maxSteerAngle, why);
}

// An empty name means no group and logs nothing; an unknown name is logged and also gives null.
AudioMixerGroup* FindGroup(World& world, const std::string& name, const std::string& file) {
  if (name.empty()) return nullptr;
  auto* group = world.FindAsset<AudioMixerGroup>(name);
  if (!group)
    Log::Error("{} {}: unknown audio mixer group '{}'; the package plays through none", kWhat, file, name);
  return group;
}

}  // namespace

const BehaviorPreset* VehicleSettings::SelectedBehavior() const {
  // Checked here because the loader does not compare the index with the list: with three presets,
  // a file's index 3 loads but selects none.
  if (selectedBehaviorIndex < 0 || selectedBehaviorIndex >= static_cast<int>(behaviorPresets.size()))
    return nullptr;
  return &behaviorPresets[selectedBehaviorIndex];
}

const BehaviorPreset* VehicleSettings::SelectBehavior(int index) {
  // Tested before either field is written, so a refused index leaves the earlier choice in force.
  if (index < 0 || index >= static_cast<int>(behaviorPresets.size())) return nullptr;
  selectedBehaviorIndex = index;
  overrideBehavior = true;
  return &behaviorPresets[index];
}

VehicleSettings* VehicleSettings::Instance() {
  auto* world = World::Current();
  return world ? world->FindAsset<VehicleSettings>(AssetName) : nullptr;
}

VehicleSettings* AddVehicleSettings(World& world, std::vector<BehaviorPreset> presets,
                                    const std::string& mixerGroup) {
  auto settings = std::make_unique<VehicleSettings>();
  settings->behaviorPresets = std::move(presets);
  settings->audioMixerGroup = FindGroup(world, mixerGroup, "(code)");
  // The World takes ownership; Instance() finds the asset by this same type and name.
  return static_cast<VehicleSettings*>(
      world.AddAsset(typeid(VehicleSettings), VehicleSettings::AssetName, std::move(settings)));
}

VehicleSettings* LoadVehicleSettings(World& world) {
  return LoadVehicleSettings(world, world.assetsDir() / VehicleSettings::FileName);
}

VehicleSettings* LoadVehicleSettings(World& world, const std::filesystem::path& file) {
  const std::string label = file.filename().string();
  std::ifstream in(file);
  if (!in) {
    Log::Error("{} {} not found; the vehicle package has no settings asset", kWhat, file.string());
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error comes back as a discarded value, tested next.
  Json root = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    Log::Error("{} {}: not a JSON object; the vehicle package has no settings asset", kWhat, label);
    return nullptr;
  }

  std::vector<BehaviorPreset> presets;
  std::string group;
  int selected = 0;
  bool overrides = false;
  for (auto& [key, value] : root.items()) {
    if (key == "audioMixerGroup") {
      if (value.is_string()) {
        group = value.get<std::string>();
      } else if (!value.is_null()) {
        Log::Error("{} {}: \"audioMixerGroup\" must be a group name or null", kWhat, label);
      }
    } else if (key == "behaviorPresets") {
      if (!value.is_array()) {
        Log::Error("{} {}: \"behaviorPresets\" must be a list", kWhat, label);
        continue;
      }
      for (size_t i = 0; i < value.size(); ++i) {
        // A fresh preset for each entry, so nothing half-read from a refused one carries over.
        BehaviorPreset p;
        std::string why;
        if (ReadPreset(value[i], p, why)) {
          // Kept presets close up: if entry 1 of three is refused, entry 2 of the file becomes
          // preset 1, and selectedBehaviorIndex counts in that shortened list.
          presets.push_back(std::move(p));
        } else {
          Log::Error("{} {}: behaviorPresets[{}]: {}; preset left out", kWhat, label, i, why);
        }
      }
    } else if (key == "selectedBehaviorIndex") {
      // Read as long long first, so 2147483648 is refused rather than narrowed to a wrong int.
      if (value.is_number_integer() && value.get<long long>() >= 0 &&
          value.get<long long>() <= std::numeric_limits<int>::max()) {
        selected = value.get<int>();
      } else {
        Log::Error("{} {}: \"selectedBehaviorIndex\" must be an index", kWhat, label);
      }
    } else if (key == "overrideBehavior") {
      if (value.is_boolean()) {
        overrides = value.get<bool>();
      } else {
        Log::Error("{} {}: \"overrideBehavior\" must be true or false", kWhat, label);
      }
    } else {
      Log::Error("{} {}: unknown key \"{}\"", kWhat, label, key);
    }
  }

  // No group is passed here; it is looked up on the next line with the file's label, so an unknown
  // name is logged against the file.
  auto* settings = AddVehicleSettings(world, std::move(presets));
  settings->audioMixerGroup = FindGroup(world, group, label);
  settings->selectedBehaviorIndex = selected;
  settings->overrideBehavior = overrides;
  return settings;
}

}  // namespace freeride
