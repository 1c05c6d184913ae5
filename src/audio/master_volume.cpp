/*
 * Turns the stored slider value into decibels and finds the vehicle package's mixer, logging which
 * link is missing.
 */
#include "audio/master_volume.h"

#include <cmath>

#include "platform/audio/audio_mixer_group.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle_settings.h"

namespace freeride::MasterVolume {

// With -80 and 0 as the ends, 0.5 gives -40 and anything above 1 gives 0.
float ToDecibels(float sliderValue, float minDB, float maxDB) {
  return minDB + Mathf::Clamp01(sliderValue) * (maxDB - minDB);
}

float LoadSaved() {
  float value = Prefs::GetFloat(PrefKey, 1.0f);
  // Only NaN and infinities are replaced; a finite value outside 0..1 is returned as stored, and
  // ToDecibels clamps it.
  return std::isfinite(value) ? value : 1.0f;
}

AudioMixer* PackageMixer() {
  VehicleSettings* settings = VehicleSettings::Instance();
  if (!settings) {
    Log::Error("❌ RCC settings asset not found. The vehicle package's settings are expected at {}",
               (World::Get().assetsDir() / VehicleSettings::FileName).string());
    return nullptr;
  }
  AudioMixerGroup* group = settings->audioMixerGroup.get();
  if (!group) {
    Log::Error(
        "❌ No audio mixer group is assigned in the RCC settings. Please assign one (audioMixerGroup).");
    return nullptr;
  }
  // The last link may be null too: it is logged and the null returned.
  AudioMixer* mixer = group->audioMixer();
  if (!mixer) Log::Error("❌ Audio mixer not found!");
  return mixer;
}

void WarnParameterMissing(const std::string& parameter) {
  Log::Warning(
      "⚠️ Exposed parameter '{}' not found. Please verify the exposed parameter name in the audio mixer.",
      parameter);
}

}  // namespace freeride::MasterVolume
