// A sound emitter. The model keeps the playing state and a history of what it played; the mixer
// (software_mixer.h) turns it into sound. Playback runs in unscaled time: a non-looping clip plays for its
// length, a looping one until stopped. Disabling the source stops it; enabling it plays the clip again
// when playOnAwake is set.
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
  float pitch = 1;          // playback speed of the clip and the one-shots; 1 as recorded
  float spatialBlend = 0;   // 0: heard alike wherever the listener is; 1: placed at the object
  float minDistance = 1;    // placed sounds are at full level within this many metres
  float maxDistance = 500;  // and get no quieter beyond this many

  float volume() const;     // 0..1
  void SetVolume(float v);  // clamped to 0..1

  // Starts `clip` from its beginning (restarting it if it plays). Without a clip nothing happens. A clip
  // lasts its length divided by the pitch.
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

  // What sounds now, for the mixer: the clip and each one-shot, with an id that is new for every Play and
  // one-shot, and the level the source gives it (0 while muted). A clip that does not loop, and a
  // one-shot, is listed a little past its end, so the mixer, which hears of it a buffer late, plays its tail.
  struct Voice {
    uint64_t id;
    const AudioClip* clip;
    float volume;
    bool loop;
  };
  template <class F>
  void ForEachVoice(F&& f) const {
    if (!World::Current()) return;
    const double now = Now();
    const float level = mute ? 0.f : volume();
    if (playing_)
      if (AudioClip* c = clip.get();
          c && c == playingClip_.get() && (loop || now < playStart_ + Lasts(*c) + kTailGrace))
        f(Voice{playId_, c, level, loop});
    for (auto& s : oneShots_)
      if (AudioClip* c = s.clip.get(); c && now < s.end + kTailGrace)
        f(Voice{s.id, c, level * s.scale, false});
  }

  static void Describe(TypeTable<AudioSource>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static constexpr double kTailGrace = 0.25;  // seconds
  struct OneShot {
    Ref<AudioClip> clip;
    float scale;
    double end;
    uint64_t id;
  };
  static double Now();
  double Lasts(const AudioClip& c) const;  // seconds a clip plays for at the current pitch
  static uint64_t NextPlayId();
  bool CanPlay() const;
  void Record(const AudioClip& c, bool oneShot, float volumeScale);

  float volume_ = 1;  // as authored; read through volume()
  bool playing_ = false;
  Ref<AudioClip> playingClip_;  // a new clip assigned while playing stops the old one
  double playStart_ = 0;
  uint64_t playId_ = 0;
  std::vector<OneShot> oneShots_;
  std::deque<AudioPlay> history_;
};

}  // namespace freeride
