// The game's sounds, made by the game itself: every clip is synthesised from a short recipe of tones,
// noise and envelopes, so the project ships no recorded sound. Samples are made once per process, the
// first time a sound is asked for, and kept until the process ends (the audio thread may still play them
// after the World that named them is gone).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace freeride {

inline constexpr int kSampleRate = 48000;  // of every clip and of the mix

struct ClipSamples {
  std::vector<float> data;       // mono
  int sampleRate = kSampleRate;  // the mixer plays only clips at its own rate; it does not resample for it
  float seconds() const { return static_cast<float>(data.size()) / static_cast<float>(sampleRate); }
};

namespace ClipSynth {

// The engine loop's firing frequency at pitch 1, in Hz; its waveform repeats exactly at this rate.
inline constexpr float kEngineHz = 60;

// The sounds it makes: click, select, unlock, chime, door, impact, skid, engine, horn,
// menuMusic, gameplayMusic.
std::vector<std::string> Sounds();
bool Known(std::string_view sound);
float Length(std::string_view sound);  // seconds; 0 for an unknown sound

// The samples of `sound`, made on the first call (main thread); null for an unknown sound.
const ClipSamples* Samples(std::string_view sound);
// Keeps samples made elsewhere (tests, code) for the rest of the process.
const ClipSamples* Keep(std::vector<float> data, int sampleRate = kSampleRate);

}  // namespace ClipSynth
}  // namespace freeride
