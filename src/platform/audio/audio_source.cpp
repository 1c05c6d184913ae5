/*
 * Works out what is sounding from stored times and the World's unscaled clock; nothing here runs
 * each frame to end a clip. Play stores a start time and PlayOneShot an end time, each with a new
 * id, and isPlaying and ForEachVoice compare these with the present. So playing_ stays true after
 * a clip runs out, until Stop.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/log.h"

namespace freeride {
namespace {

float Clamp01(float v) {
  // std::clamp would let NaN through.
  return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}

}  // namespace

double AudioSource::Now() {
  return World::Get().time().unscaledTime;
}

uint64_t AudioSource::NextPlayId() {
  static std::atomic<uint64_t> next{0};  // unique among every World's voices
  return ++next;
}

void AudioSource::Describe(TypeTable<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("volume", &AudioSource::volume_)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
      .Field("pitch", &AudioSource::pitch)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop);
}

float AudioSource::volume() const {
  // Describe binds volume_ itself, so a loaded value may lie outside 0..1 and is clamped on
  // reading.
  return Clamp01(volume_);
}

void AudioSource::SetVolume(float v) {
  volume_ = Clamp01(v);
}

double AudioSource::Lasts(const AudioClip& c) const {
  // A 2 s clip lasts 4 s at pitch 0.5; the floor of 0.01 keeps a zero or negative pitch from
  // giving an infinite or negative time.
  return c.length() / std::max(static_cast<double>(pitch), 0.01);
}

bool AudioSource::CanPlay() const {
  if (isActiveAndEnabled()) return true;
  Log::Warning("Can not play a disabled audio source");
  return false;
}

void AudioSource::Record(const AudioClip& c, bool oneShot, float volumeScale) {
  if (history_.size() >= kHistoryLimit) history_.pop_front();
  history_.push_back(AudioPlay{c.name(), oneShot, volume(), volumeScale, mute, Now()});
}

void AudioSource::Play() {
  AudioClip* c = clip.get();
  if (!c || !CanPlay()) return;
  playing_ = true;
  playingClip_ = c;
  playStart_ = Now();
  playId_ = NextPlayId();
  Record(*c, false, 1);
}

void AudioSource::Stop() {
  playing_ = false;
  oneShots_.clear();
}

void AudioSource::PlayOneShot(Ref<AudioClip> sound, float volumeScale) {
  AudioClip* c = sound.get();
  if (!c) {
    Log::Warning("PlayOneShot was called with a null AudioClip");
    return;
  }
  if (!CanPlay()) return;
  double now = Now();
  // Finished one-shots are kept through the grace in which ForEachVoice still lists them.
  std::erase_if(oneShots_, [now](const OneShot& s) { return s.end + kTailGrace <= now; });
  // The end is fixed at the pitch of this moment, while the main clip's end follows later pitch
  // changes.
  oneShots_.push_back(OneShot{c, volumeScale, now + Lasts(*c), NextPlayId()});
  Record(*c, true, volumeScale);
}

bool AudioSource::isPlaying() const {
  if (!World::Current()) return false;
  double now = Now();
  if (playing_) {
    AudioClip* c = clip.get();
    if (c && c == playingClip_.get() && (loop || now - playStart_ < Lasts(*c))) return true;
  }
  return std::any_of(oneShots_.begin(), oneShots_.end(), [now](const OneShot& s) { return now < s.end; });
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace freeride
