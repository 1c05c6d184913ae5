// The master volume: one slider value in 0..1, stored as is and turned into a decibel level on an
// exposed parameter of the audio mixers. Shared by the menu's sliders and the gameplay scene's applier.
#pragma once

#include <string>

#include "platform/audio/audio_mixer.h"

namespace freeride::MasterVolume {

inline constexpr const char* PrefKey = "RCC_MasterVolume";
inline constexpr const char* DefaultParameter = "MasterVolume";
inline constexpr float DefaultMinDB = -80;
inline constexpr float DefaultMaxDB = 0;

// Linear in decibels: minDB at 0, maxDB at 1, the slider value clamped to 0..1 first.
float ToDecibels(float sliderValue, float minDB, float maxDB);

// The stored master volume; 1 when it is missing or not a finite number.
float LoadSaved();

// The mixer that owns the vehicle package's mixer group. Null, with an error line, when the package's
// settings asset, its group or the group's mixer is missing.
AudioMixer* PackageMixer();

// The line for a mixer that does not expose `parameter`.
void WarnParameterMissing(const std::string& parameter);

}  // namespace freeride::MasterVolume
