#include "platform/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assert.h"

namespace freeride {
namespace {

constexpr float kQuarterPi = 0.785398163f;
constexpr float kSqrt2 = 1.41421356f;

struct Gains {
  float left, right;
};

// Inverse-distance fall-off between the voice's min and max distance, and a pan from the side the voice
// is on; both blend in with the voice's spatial blend. A voice in the middle is at full level in both
// channels; one hard to a side is silent in the other. Near the listener the side matters less, so a
// voice passing through the listener does not jump from ear to ear.
Gains SpatialGains(const AudioScene& scene, const VoiceState& v) {
  if (v.spatialBlend <= 0) return {v.volume, v.volume};
  const Vector3 rel = v.position - scene.listenerPosition;
  const float distance = rel.magnitude();
  const float minD = std::max(v.minDistance, 0.01f);
  const float maxD = std::max(v.maxDistance, minD);
  const float attenuation = minD / std::clamp(distance, minD, maxD);
  float pan = 0;
  if (distance > 1e-4f)
    pan = std::clamp(Vector3::Dot(rel, scene.listenerRight) / distance, -1.f, 1.f) *
          std::min(1.f, distance / minD);
  const float angle = (pan + 1) * kQuarterPi;
  const float left = std::min(1.f, kSqrt2 * std::cos(angle)) * attenuation;
  const float right = std::min(1.f, kSqrt2 * std::sin(angle)) * attenuation;
  const float b = v.spatialBlend;
  return {v.volume * (1 - b + b * left), v.volume * (1 - b + b * right)};
}

}  // namespace

SoftwareMixer::Voice* SoftwareMixer::Find(uint64_t id) {
  for (auto& v : voices_)
    if (v.used && v.id == id) return &v;
  return nullptr;
}

int SoftwareMixer::voiceCount() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

void SoftwareMixer::Mix(Voice& v, float targetLeft, float targetRight, float* out, int frames) {
  if (v.finished) return;
  const auto n = static_cast<double>(v.clip->data.size());
  const double step = std::clamp(static_cast<double>(v.pitch), 0.0, 16.0);
  if (v.gainLeft == 0 && v.gainRight == 0 && targetLeft == 0 && targetRight == 0) {
    // Silent: only the place in the clip moves on.
    v.position += step * frames;
    if (v.position >= n) {
      if (v.loop)
        v.position = std::fmod(v.position, n);
      else
        v.finished = true;
    }
    return;
  }
  const float* data = v.clip->data.data();
  const size_t size = v.clip->data.size();
  const float first = v.loop ? data[0] : 0.f;
  float gl = v.gainLeft, gr = v.gainRight;
  const float dl = (targetLeft - gl) / static_cast<float>(frames);
  const float dr = (targetRight - gr) / static_cast<float>(frames);
  double pos = v.position;
  for (int i = 0; i < frames; ++i) {
    const auto index = static_cast<size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(index));
    const float a = data[index];
    const float b = index + 1 < size ? data[index + 1] : first;
    const float s = a + (b - a) * frac;
    gl += dl;
    gr += dr;
    out[2 * i] += s * gl;
    out[2 * i + 1] += s * gr;
    pos += step;
    if (pos >= n) {
      if (!v.loop) {
        v.finished = true;
        break;
      }
      pos = std::fmod(pos, n);
    }
  }
  v.position = pos;
  v.gainLeft = targetLeft;
  v.gainRight = targetRight;
}

void SoftwareMixer::Render(const AudioScene& scene, float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.f);
  if (frames <= 0) return;
  for (auto& v : voices_) v.seen = false;
  const float master = scene.muted ? 0.f : 1.f;
  // BuildAudioScene stops at the limit; the mixer has a place for each voice up to it.
  FREERIDE_ASSERT(scene.voiceCount >= 0 && scene.voiceCount <= AudioScene::kMaxVoices);
  for (int i = 0; i < scene.voiceCount; ++i) {
    const VoiceState& state = scene.voices[static_cast<size_t>(i)];
    if (!state.clip || state.clip->data.empty()) continue;
    Voice* v = Find(state.id);
    const bool fresh = !v;
    if (!v) {
      auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return !x.used; });
      if (free == voices_.end()) continue;
      v = &*free;
      *v = Voice{};
      v->used = true;
      v->id = state.id;
      v->clip = state.clip;
      FREERIDE_ASSERT(state.clip->sampleRate == kSampleRate);
    }
    v->seen = true;
    v->pitch = state.pitch;
    v->loop = state.loop;
    const Gains g = SpatialGains(scene, state);
    if (fresh) {
      // A clip starts at its own level: a fade-in would blunt a click's or a knock's attack.
      v->gainLeft = g.left * master;
      v->gainRight = g.right * master;
    }
    Mix(*v, g.left * master, g.right * master, out, frames);
  }
  // A voice that left the scene (stopped, its source gone) fades out over this buffer and gives up its place.
  for (auto& v : voices_) {
    if (!v.used || v.seen) continue;
    Mix(v, 0, 0, out, frames);
    v.used = false;
  }
  Limit(out, frames);
}

void SoftwareMixer::Limit(float* out, int frames) {
  // Sounds that pile up (two doors and a knock at once) are turned down together rather than clipped:
  // at once when a buffer would go over the ceiling, back up slowly once it would not.
  float peak = 0;
  for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(out[i]));
  const float wanted = peak > kCeiling ? kCeiling / peak : 1.f;
  const float from = wanted < limiterGain_ ? wanted : limiterGain_;
  const float to = std::min(wanted, from + kLimiterRecovery * static_cast<float>(frames) / kSampleRate);
  const float step = (to - from) / static_cast<float>(frames);
  float gain = from;
  for (int i = 0; i < frames; ++i) {
    gain += step;
    out[2 * i] = std::clamp(out[2 * i] * gain, -1.f, 1.f);
    out[2 * i + 1] = std::clamp(out[2 * i + 1] * gain, -1.f, 1.f);
  }
  limiterGain_ = to;
}

}  // namespace freeride
