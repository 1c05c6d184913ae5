// A sound emitter. The model keeps the playing state and a history of what it played; sound output
// belongs to the window host. Playback runs in unscaled time: a non-looping clip plays for its length,
// a looping one until stopped. Disabling the source stops it; enabling it plays the clip again when
// playOnAwake is set.
#pragma once

#include <deque>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/engine/world.h"

namespace freeride {

// One thing a source played.
struct AudioPlay {
  std::string clip;
  bool oneShot = false;
  float volume = 1;       // the source's volume at the time
  float volumeScale = 1;  // the one-shot's scale (1 for Play)
  bool muted = false;
  double time = 0;  // unscaled time it started
};

class AudioSource : public Component {
 public:
  // Authored.
  Ref<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  Ref<AudioMixerGroup> outputAudioMixerGroup;

  float volume() const;     // 0..1
  void SetVolume(float v);  // clamped to 0..1

  // Starts `clip` from its beginning (restarting it if it plays). Without a clip nothing happens.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays `sound` once over whatever plays, at volume() × volumeScale; `clip` is not changed.
  void PlayOneShot(Ref<AudioClip> sound, float volumeScale = 1);
  // The clip, or a one-shot, is sounding (muted or not).
  bool isPlaying() const;

  // What this source played, oldest first; the last kHistoryLimit plays.
  static constexpr size_t kHistoryLimit = 256;
  const std::deque<AudioPlay>& history() const { return history_; }
  void ClearHistory() { history_.clear(); }

  static void Describe(TypeTable<AudioSource>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanPlay() const;
  void Record(const AudioClip& c, bool oneShot, float volumeScale);

  float volume_ = 1;  // as authored; read through volume()
  bool playing_ = false;
  Ref<AudioClip> playingClip_;  // a new clip assigned while playing stops the old one
  double playStart_ = 0;
  std::vector<double> oneShotEnds_;
  std::deque<AudioPlay> history_;
};

}  // namespace freeride
