/*
 * Copies what can be heard of the World into a flat scene: the main camera as listener, the muted
 * flag, and an entry per sounding voice with source and group levels already multiplied.
 */
#include "platform/audio/audio_scene.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/scene/camera.h"

namespace freeride {

void BuildAudioScene(World& world, AudioScene& scene) {
  // The scene may hold an earlier frame, so the count and listener start afresh; entries past
  // voiceCount are left stale.
  scene.voiceCount = 0;
  scene.listenerPosition = Vector3::zero();
  scene.listenerRight = Vector3::right();
  if (Camera* camera = Camera::main()) {
    scene.listenerPosition = camera->transform()->position();
    scene.listenerRight = camera->transform()->right();
  }
  // A full-screen ad takes the phone's screen and sound, as the app in the background would lose them.
  scene.muted = world.background() || world.screenCovered();

  for (AudioSource* source : world.FindObjectsOfType<AudioSource>()) {
    if (!source->enabled()) continue;
    const float groupGain = source->outputAudioMixerGroup ? source->outputAudioMixerGroup->Gain() : 1.f;
    source->ForEachVoice([&](const AudioSource::Voice& v) {
      const ClipSamples* samples = v.clip->samples();
      // Leaves out this voice alone; once the scene is full, later voices end here too.
      if (!samples || samples->data.empty() || scene.voiceCount == AudioScene::kMaxVoices) return;
      VoiceState& out = scene.voices[static_cast<size_t>(scene.voiceCount++)];
      out.id = v.id;
      out.clip = samples;
      // A voice at 0.5 through a group at -20 dB (gain 0.1) comes to 0.05.
      out.volume = v.volume * groupGain;
      out.pitch = source->pitch;
      out.loop = v.loop;
      out.spatialBlend = Mathf::Clamp01(source->spatialBlend);
      out.minDistance = source->minDistance;
      out.maxDistance = source->maxDistance;
      out.position = source->transform()->position();
    });
  }
}

}  // namespace freeride
