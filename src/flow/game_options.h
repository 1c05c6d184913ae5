// The player's options beside the sound sliders, as the preference store keeps them: the graphics
// quality (unset until the player picks one: the game's own choice stands), the speed unit (the
// dashboard's key), how touch screens steer and the steering and camera sensitivities. Values a
// damaged or edited store holds outside their range read as the nearest allowed one (an unknown
// quality or steering mode as unset or the arrows).
#pragma once

#include <string>

namespace freeride {

enum class TouchSteeringMode { Arrows = 0, Wheel = 1, Tilt = 2 };

struct GameOptions {
  static constexpr const char* QualityKey = "GraphicsQuality";  // 0 Low, 1 Medium, 2 High
  static constexpr const char* SteeringKey = "TouchSteering";   // 0 arrows, 1 wheel, 2 tilt
  static constexpr const char* SteeringSensitivityKey = "SteeringSensitivity";
  static constexpr const char* CameraSensitivityKey = "CameraSensitivity";
  static constexpr int kQualityLevels = 3;
  static constexpr float kMinSensitivity = 0.5f;
  static constexpr float kMaxSensitivity = 2.0f;

  int quality = -1;  // -1: not chosen here
  bool mph = false;
  TouchSteeringMode steering = TouchSteeringMode::Arrows;
  float steeringSensitivity = 1;
  float cameraSensitivity = 1;

  static GameOptions Load();
  static float ClampSensitivity(float v);
  // Writes every option (the quality only once chosen) and saves; false when the store could not keep
  // them. Logs what was stored.
  bool Save() const;

  std::string Describe() const;  // "Quality:High, Unit:mph, Steering:Wheel, ..."
};

const char* QualityName(int quality);  // "Auto" when not chosen
const char* SteeringName(TouchSteeringMode mode);

}  // namespace freeride
