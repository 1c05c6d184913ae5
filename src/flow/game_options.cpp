/*
 * Moves the player's options between a plain struct and the preference store. Load brings what it
 * reads into range, while Save writes the sensitivities as they stand, so one set out of range is
 * stored that way and clamped on the next Load. The speed unit goes under the dashboard's own key,
 * which keeps both screens on one setting.
 */
#include "flow/game_options.h"

#include <fmt/format.h>

#include <cmath>

#include "flow/driving_hud.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

const char* QualityName(int quality) {
  switch (quality) {
    case 0:
      return "Low";
    case 1:
      return "Medium";
    case 2:
      return "High";
    default:
      return "Auto";
  }
}

const char* SteeringName(TouchSteeringMode mode) {
  switch (mode) {
    case TouchSteeringMode::Wheel:
      return "Wheel";
    case TouchSteeringMode::Tilt:
      return "Tilt";
    case TouchSteeringMode::Arrows:
      break;
  }
  // Arrows breaks out of the switch to here, so a value outside the enum reads as Arrows too.
  return "Arrows";
}

// 5 becomes 2 and 0.1 becomes 0.5, but NaN and both infinities become the default 1, not an end of
// the range.
float GameOptions::ClampSensitivity(float v) {
  if (!std::isfinite(v)) return 1;
  return std::fmin(std::fmax(v, kMinSensitivity), kMaxSensitivity);
}

GameOptions GameOptions::Load() {
  GameOptions o;
  if (Prefs::HasKey(QualityKey)) {
    int q = Prefs::GetInt(QualityKey, -1);
    // A stored 7 reads as -1, the same as no choice at all.
    o.quality = q >= 0 && q < kQualityLevels ? q : -1;
  }
  o.mph = Prefs::GetInt(DrivingHud::MphKey, 0) == 1;
  int steering = Prefs::GetInt(SteeringKey, 0);
  o.steering = steering == 1   ? TouchSteeringMode::Wheel
               : steering == 2 ? TouchSteeringMode::Tilt
                               : TouchSteeringMode::Arrows;
  o.steeringSensitivity = ClampSensitivity(Prefs::GetFloat(SteeringSensitivityKey, 1));
  o.cameraSensitivity = ClampSensitivity(Prefs::GetFloat(CameraSensitivityKey, 1));
  return o;
}

bool GameOptions::Save() const {
  // Skipping an unchosen quality keeps -1 out of the store; a level stored earlier stays there.
  if (quality >= 0) Prefs::SetInt(QualityKey, quality);
  Prefs::SetInt(DrivingHud::MphKey, mph ? 1 : 0);
  Prefs::SetInt(SteeringKey, static_cast<int>(steering));
  Prefs::SetFloat(SteeringSensitivityKey, steeringSensitivity);
  Prefs::SetFloat(CameraSensitivityKey, cameraSensitivity);
  bool saved = Prefs::Save();
  Log::Info("Options {} | {}", saved ? "saved" : "not saved", Describe());
  return saved;
}

std::string GameOptions::Describe() const {
  return fmt::format("Quality:{}, Unit:{}, Steering:{}, SteeringSensitivity:{:.2f}, CameraSensitivity:{:.2f}",
                     QualityName(quality), mph ? "mph" : "km/h", SteeringName(steering), steeringSensitivity,
                     cameraSensitivity);
}

}  // namespace freeride
