/*
 * On Start, turns the saved master volume into decibels within the authored range, writes it to
 * the package mixer's exposed parameter and reads it back to confirm.
 */
#include "audio/saved_master_volume_applier.h"

#include "platform/engine/log.h"

namespace freeride {

void SavedMasterVolumeApplier::Describe(TypeTable<SavedMasterVolumeApplier>& t) {
  t.Field("exposedParameter", &SavedMasterVolumeApplier::exposedParameter)
      .Field("minDB", &SavedMasterVolumeApplier::minDB)
      .Field("maxDB", &SavedMasterVolumeApplier::maxDB);
}

void SavedMasterVolumeApplier::Start() {
  AudioMixer* mixer = MasterVolume::PackageMixer();
  if (!mixer) return;
  float saved = MasterVolume::LoadSaved();
  float level = MasterVolume::ToDecibels(saved, minDB, maxDB);
  Log::Info("🔄 Loaded saved volume: {} → {:.2f} dB", saved, level);
  float readBack = 0;
  // The read-back runs only after a successful write, so a failure of either call ends in the
  // missing-parameter warning.
  if (mixer->SetFloat(exposedParameter, level) && mixer->GetFloat(exposedParameter, readBack)) {
    Log::Info("✅ Mixer parameter '{}' applied successfully: {:.2f} dB", exposedParameter, readBack);
  } else {
    MasterVolume::WarnParameterMissing(exposedParameter);
  }
}

}  // namespace freeride
