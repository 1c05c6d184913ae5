#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace freeride::ClipSynth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr float kRate = kSampleRate;

using Buffer = std::vector<float>;

// Deterministic noise, so every run of the game makes the same sounds.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.f - 1.f;  // -1..1
  }

 private:
  uint32_t state_;
};

// One cycle of a waveform with the given harmonic amplitudes, read with linear interpolation.
class Wavetable {
 public:
  static constexpr int kSize = 2048;
  explicit Wavetable(std::initializer_list<float> harmonics) {
    int k = 1;
    for (float a : harmonics) {
      for (int i = 0; i < kSize; ++i) table_[i] += a * static_cast<float>(std::sin(kTwoPi * k * i / kSize));
      ++k;
    }
    table_[kSize] = table_[0];
  }
  float At(double phase) const {  // phase in cycles, 0..1
    double x = phase * kSize;
    int i = static_cast<int>(x);
    float f = static_cast<float>(x - i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::array<float, kSize + 1> table_{};
};

float MidiHz(int note) {
  return 440.f * std::pow(2.f, (note - 69) / 12.f);
}

// Writes a sound into the buffer from a start time on, wrapping round its end so loops join without a seam.
class Cursor {
 public:
  Cursor(Buffer& b, float start) : b_(b) {
    const auto n = static_cast<long long>(b.size());
    at_ = static_cast<size_t>(((std::llround(start * kRate) % n) + n) % n);
  }
  void Add(float v) {
    b_[at_] += v;
    if (++at_ == b_.size()) at_ = 0;
  }

 private:
  Buffer& b_;
  size_t at_;
};

long long Samples(float seconds) {
  return std::llround(seconds * kRate);
}

// The factor that makes a level fall by e in `seconds`, applied once a sample (1 holds it).
double Fall(float seconds) {
  return seconds > 0 ? std::exp(-1.0 / (seconds * kRate)) : 1.0;
}

struct Envelope {
  float attack = 0.005f;  // seconds to full level
  float decay = 0;        // time constant of the fall after the attack; 0 holds the level
  float release = 0.05f;  // fade over the last seconds of the note
};

void Note(Buffer& b, float start, float duration, float hz, float amp, const Wavetable& w, Envelope e) {
  Cursor out(b, start);
  const double step = hz / kRate, fall = Fall(e.decay);
  double phase = 0, level = amp;
  for (long long n = 0, count = Samples(duration); n < count; ++n) {
    const float t = static_cast<float>(n) / kRate;
    float v = static_cast<float>(level) * w.At(phase);
    if (t < e.attack) v *= t / e.attack;
    if (t > duration - e.release) v *= std::max(0.f, (duration - t) / e.release);
    out.Add(v);
    level *= fall;
    phase += step;
    if (phase >= 1) phase -= 1;
  }
}

// A sine whose frequency glides exponentially from `from` to `to` with time constant `glide`.
void Sweep(Buffer& b, float start, float duration, float from, float to, float glide, float amp,
           float decay) {
  Cursor out(b, start);
  const double fall = Fall(decay), glideFall = Fall(glide);
  double phase = 0, level = amp, offset = from - to;
  for (long long n = 0, count = Samples(duration); n < count; ++n) {
    out.Add(static_cast<float>(level * std::sin(kTwoPi * phase)));
    phase += (to + offset) / kRate;
    if (phase >= 1) phase -= 1;
    level *= fall;
    offset *= glideFall;
  }
}

// Noise through a one-pole low pass (`smooth` near 1 is darker); `highPass` subtracts the low part.
void Burst(Buffer& b, float start, float duration, float amp, float decay, float smooth, bool highPass,
           uint32_t seed) {
  Noise noise(seed);
  Cursor out(b, start);
  const double fall = Fall(decay);
  double level = amp;
  float low = 0;
  for (long long n = 0, count = Samples(duration); n < count; ++n) {
    const float x = noise.Next();
    low += (x - low) * (1 - smooth);
    out.Add(static_cast<float>(level) * (highPass ? x - low : low));
    level *= fall;
  }
}

// A struck bell: inharmonic partials, the higher ones dying sooner.
void Bell(Buffer& b, float start, float duration, float hz, float amp, float decay) {
  constexpr std::array<float, 4> ratio{1.f, 2.f, 2.76f, 4.07f}, share{1.f, 0.4f, 0.25f, 0.1f},
      life{1.f, 0.6f, 0.4f, 0.25f};
  for (size_t p = 0; p < ratio.size(); ++p)
    Sweep(b, start, duration, hz * ratio[p], hz * ratio[p], 1, amp * share[p], decay * life[p]);
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : b) v *= peak / m;
}

// ---- effects

void Click(Buffer& b) {
  Sweep(b, 0, 0.08f, 1800, 1800, 1, 0.5f, 0.008f);
  Sweep(b, 0, 0.08f, 3100, 3100, 1, 0.25f, 0.006f);
  Burst(b, 0, 0.02f, 0.3f, 0.002f, 0.2f, true, 7);
  Normalize(b, 0.5f);
}

void Select(Buffer& b) {
  Sweep(b, 0, 0.1f, 988, 988, 1, 0.8f, 0.04f);
  Sweep(b, 0.08f, 0.27f, 1319, 1319, 1, 1.f, 0.07f);
  Normalize(b, 0.4f);
}

void Unlock(Buffer& b) {
  const std::array<int, 4> notes{72, 76, 79, 84};
  for (size_t i = 0; i < notes.size(); ++i) {
    float start = 0.09f * static_cast<float>(i);
    Bell(b, start, 1.2f - start, MidiHz(notes[i]), 1, i + 1 == notes.size() ? 0.5f : 0.25f);
  }
  Normalize(b, 0.5f);
}

void Chime(Buffer& b) {
  Bell(b, 0, 1.8f, MidiHz(76), 1, 0.9f);
  Bell(b, 0.5f, 1.3f, MidiHz(72), 1, 0.9f);
  Normalize(b, 0.45f);
}

void Door(Buffer& b) {
  Burst(b, 0, 0.03f, 0.5f, 0.004f, 0.3f, true, 11);     // the latch
  Sweep(b, 0, 0.05f, 2200, 2200, 1, 0.4f, 0.006f);      // its tick
  Sweep(b, 0.03f, 0.4f, 140, 95, 0.03f, 1.f, 0.06f);    // the body shutting
  Burst(b, 0.03f, 0.3f, 0.8f, 0.03f, 0.9f, false, 12);  // air pushed out
  Sweep(b, 0.09f, 0.05f, 1600, 1600, 1, 0.15f, 0.01f);  // a small rattle
  Normalize(b, 0.6f);
}

void Impact(Buffer& b) {
  Sweep(b, 0, 0.8f, 95, 45, 0.08f, 1.f, 0.14f);
  Burst(b, 0, 0.5f, 1.6f, 0.05f, 0.85f, false, 21);
  Burst(b, 0, 0.3f, 0.25f, 0.02f, 0.1f, true, 22);
  for (float hz : {420.f, 730.f, 1130.f}) Sweep(b, 0.01f, 0.5f, hz, hz * 0.97f, 0.2f, 0.12f, 0.1f);
  Normalize(b, 0.9f);
}

// Noise for a loop: filtered twice over, keeping the second pass, its filters start the loop in the state
// its end leaves them in.
Buffer LoopNoise(size_t n, uint32_t seed) {
  Noise noise(seed);
  Buffer out(n);
  for (float& v : out) v = noise.Next();
  return out;
}

// A tyre's squeal: a wavering tone over hiss. Every modulation repeats a whole number of times in the
// loop and the hiss is filtered as a loop (LoopNoise), so the loop joins without a click.
void Skid(Buffer& b) {
  const size_t n = b.size();
  const float seconds = static_cast<float>(n) / kRate;
  const Buffer noise = LoopNoise(n, 31);
  float low = 0, lower = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      const float x = noise[i];
      low += (x - low) * 0.35f;
      lower += (low - lower) * 0.05f;
      if (pass == 1) b[i] = 0.45f * (low - lower);
    }
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float hz = 900 + 60 * static_cast<float>(std::sin(kTwoPi * 6 * t / seconds));
    float wobble = 0.8f + 0.2f * static_cast<float>(std::sin(kTwoPi * 10 * t / seconds));
    float s = static_cast<float>(std::sin(kTwoPi * phase) + 0.35 * std::sin(2 * kTwoPi * phase) +
                                 0.15 * std::sin(3 * kTwoPi * phase));
    b[i] += wobble * s;
    phase += hz / kRate;
  }
  Normalize(b, 0.4f);
}

// The engine at pitch 1: one firing cycle of kEngineHz, rich in harmonics, repeated exactly, with a
// burst of combustion noise in every cycle.
void Engine(Buffer& b) {
  const int period = static_cast<int>(kRate / kEngineHz);
  std::vector<float> cycle(static_cast<size_t>(period));
  Noise phases(41);
  for (int k = 1; k <= 30; ++k) {
    float amp = std::pow(static_cast<float>(k), -0.8f) * (k == 2 ? 1.4f : 1.f);
    double offset = (phases.Next() + 1) * kPi;
    for (int i = 0; i < period; ++i)
      cycle[static_cast<size_t>(i)] += amp * static_cast<float>(std::sin(kTwoPi * k * i / period + offset));
  }
  const Buffer noise = LoopNoise(b.size(), 42);
  float low = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < b.size(); ++i) {
      int inCycle = static_cast<int>(i % static_cast<size_t>(period));
      low += (noise[i] - low) * 0.15f;
      if (pass == 1)
        b[i] = cycle[static_cast<size_t>(inCycle)] +
               1.2f * low * std::exp(-static_cast<float>(inCycle) / (0.25f * static_cast<float>(period)));
    }
  Normalize(b, 0.3f);
}

// ---- music

struct Song {
  float bpm;
  std::array<std::array<int, 3>, 4> chords;  // two bars each
  std::array<int, 4> bass;
  bool driving;  // gameplay: eighth-note bass, full drums, sixteenth arpeggios
};

void Drums(Buffer& b, const Song& s, float beat, int beats) {
  for (int i = 0; i < beats; ++i) {
    float t = static_cast<float>(i) * beat;
    bool downbeat = i % 2 == 0;
    if (s.driving || downbeat) Sweep(b, t, 0.4f, 130, 45, 0.03f, s.driving ? 0.55f : 0.3f, 0.15f);
    if (s.driving && !downbeat) {
      Burst(b, t, 0.25f, 0.35f, 0.06f, 0.2f, true, 100u + static_cast<uint32_t>(i));
      Sweep(b, t, 0.2f, 190, 170, 0.05f, 0.15f, 0.05f);
    }
    for (int half = 0; half < 2; ++half)
      if (s.driving || half == 1)
        Burst(b, t + static_cast<float>(half) * beat / 2, 0.06f, s.driving ? 0.12f : 0.06f, 0.015f, 0.05f,
              true, 300u + static_cast<uint32_t>(i * 2 + half));
  }
}

void Music(Buffer& b, const Song& s) {
  const float beat = 60 / s.bpm;
  const int beats = 32;  // eight bars of four
  const Wavetable pad({1.f, 0.5f, 0.25f, 0.12f, 0.06f});
  const Wavetable pluck({1.f, 0.3f, 0.15f, 0.05f});
  const Wavetable saw({1.f, 0.5f, 0.33f, 0.25f, 0.2f, 0.17f, 0.14f, 0.12f});
  for (size_t c = 0; c < s.chords.size(); ++c) {
    const float start = static_cast<float>(c) * 8 * beat;
    for (int note : s.chords[c]) {
      // Two slightly detuned voices make the pad breathe.
      for (float detune : {1.f, 1.004f})
        Note(b, start, 8 * beat + 0.4f, MidiHz(note) * detune, s.driving ? 0.05f : 0.08f, pad,
             {0.4f, 0, 0.6f});
    }
    const int root = s.bass[c];
    const int bassNotes = s.driving ? 16 : 4;
    const float bassStep = 8 * beat / static_cast<float>(bassNotes);
    for (int i = 0; i < bassNotes; ++i)
      Note(b, start + static_cast<float>(i) * bassStep, bassStep * (s.driving ? 0.9f : 1.8f), MidiHz(root),
           s.driving ? 0.3f : 0.35f, s.driving ? saw : pluck, {0.004f, s.driving ? 0.12f : 0.5f, 0.03f});
    const int arpNotes = s.driving ? 32 : 16;
    const float arpStep = 8 * beat / static_cast<float>(arpNotes);
    constexpr std::array<int, 4> pattern{0, 1, 2, 1};
    for (int i = 0; i < arpNotes; ++i) {
      int note = s.chords[c][static_cast<size_t>(pattern[static_cast<size_t>(i % 4)])] + 12 +
                 (s.driving && (i / 4) % 2 == 1 ? 12 : 0);
      Note(b, start + static_cast<float>(i) * arpStep, arpStep * 1.5f, MidiHz(note),
           s.driving ? 0.08f : 0.11f, pluck, {0.003f, 0.2f, 0.03f});
    }
  }
  Drums(b, s, beat, beats);
  Normalize(b, 0.5f);
}

void MenuMusic(Buffer& b) {
  Music(b, {96, {{{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}}, {45, 41, 48, 43}, false});
}

void GameplayMusic(Buffer& b) {
  Music(b, {120, {{{52, 55, 59}, {52, 55, 60}, {50, 55, 59}, {50, 54, 57}}}, {40, 36, 43, 38}, true});
}

// Two reeds a major third apart, as a car's twin horn; both make whole cycles in the loop, so it joins
// without a seam while the horn is held.
void Horn(Buffer& b) {
  const Wavetable reed{1, 0.7f, 0.5f, 0.35f, 0.25f, 0.18f, 0.12f, 0.08f};
  for (float hz : {400.f, 500.f}) Note(b, 0, 0.5f, hz, 1, reed, {0, 0, 0});
  Normalize(b, 0.5f);
}

struct Recipe {
  const char* name;
  float seconds;
  void (*make)(Buffer&);
};

constexpr std::array<Recipe, 11> kRecipes{{
    {"click", 0.08f, Click},
    {"select", 0.35f, Select},
    {"unlock", 1.2f, Unlock},
    {"chime", 1.8f, Chime},
    {"door", 0.5f, Door},
    {"impact", 0.8f, Impact},
    {"skid", 2.f, Skid},
    {"engine", 1.f, Engine},
    {"horn", 0.5f, Horn},
    {"menuMusic", 32 * 60.f / 96, MenuMusic},
    {"gameplayMusic", 32 * 60.f / 120, GameplayMusic},
}};

const Recipe* Find(std::string_view sound) {
  for (auto& r : kRecipes)
    if (sound == r.name) return &r;
  return nullptr;
}

std::mutex bankMutex;
std::map<std::string, std::unique_ptr<ClipSamples>, std::less<>>& Bank() {
  static std::map<std::string, std::unique_ptr<ClipSamples>, std::less<>> bank;
  return bank;
}
std::deque<ClipSamples>& Kept() {
  static std::deque<ClipSamples> kept;  // a deque never moves what it holds
  return kept;
}

}  // namespace

std::vector<std::string> Sounds() {
  std::vector<std::string> out;
  for (auto& r : kRecipes) out.emplace_back(r.name);
  return out;
}

bool Known(std::string_view sound) {
  return Find(sound) != nullptr;
}

float Length(std::string_view sound) {
  const Recipe* r = Find(sound);
  return r ? static_cast<float>(std::llround(r->seconds * kRate)) / kRate : 0.f;
}

const ClipSamples* Samples(std::string_view sound) {
  const Recipe* r = Find(sound);
  if (!r) return nullptr;
  std::lock_guard lock(bankMutex);
  auto& bank = Bank();
  if (auto it = bank.find(sound); it != bank.end()) return it->second.get();
  auto samples = std::make_unique<ClipSamples>();
  samples->data.assign(static_cast<size_t>(std::llround(r->seconds * kRate)), 0.f);
  r->make(samples->data);
  return bank.emplace(std::string(sound), std::move(samples)).first->second.get();
}

const ClipSamples* Keep(std::vector<float> data, int sampleRate) {
  std::lock_guard lock(bankMutex);
  return &Kept().emplace_back(ClipSamples{std::move(data), sampleRate});
}

}  // namespace freeride::ClipSynth
