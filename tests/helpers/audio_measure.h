// Measuring rendered sound in tests: levels, channels, the fundamental, a WAV file's samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/clip_synth.h"

namespace freeride::test {

// Interleaved stereo frames.
struct Stereo {
  std::vector<float> samples;
  size_t frames() const { return samples.size() / 2; }
  // `channel` 0 left, 1 right, 2 both; over frames [from, to).
  double Rms(int channel = 2, size_t from = 0, size_t to = SIZE_MAX) const {
    to = std::min(to, frames());
    double sum = 0;
    size_t n = 0;
    for (size_t f = from; f < to; ++f)
      for (int c = 0; c < 2; ++c)
        if (channel == 2 || channel == c) {
          double v = samples[2 * f + static_cast<size_t>(c)];
          sum += v * v;
          ++n;
        }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
  }
  float Peak() const {
    float m = 0;
    for (float v : samples) m = std::max(m, std::abs(v));
    return m;
  }
  std::vector<float> Mono(size_t from, size_t to) const {
    std::vector<float> out;
    for (size_t f = from; f < std::min(to, frames()); ++f) out.push_back(samples[2 * f] + samples[2 * f + 1]);
    return out;
  }
};

inline double Decibels(double ratio) {
  return 20 * std::log10(ratio);
}

// The fundamental in Hz by autocorrelation: the first lag, between minHz and maxHz, whose normalised
// correlation comes within 90 % of the best one (so a period's multiples do not win).
inline double Fundamental(const std::vector<float>& x, double minHz = 20, double maxHz = 1000) {
  const size_t minLag = static_cast<size_t>(kSampleRate / maxHz),
               maxLag = static_cast<size_t>(kSampleRate / minHz);
  std::vector<double> r(maxLag + 1, 0);
  double best = 0;
  for (size_t lag = minLag; lag <= maxLag && lag < x.size(); ++lag) {
    double s = 0, e0 = 0, e1 = 0;
    for (size_t i = 0; i + lag < x.size(); ++i) {
      s += x[i] * x[i + lag];
      e0 += x[i] * x[i];
      e1 += x[i + lag] * x[i + lag];
    }
    r[lag] = e0 > 0 && e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    best = std::max(best, r[lag]);
  }
  for (size_t lag = minLag + 1; lag < maxLag && lag + 1 < x.size(); ++lag)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // A parabola through the peak and its neighbours places it between samples.
      double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
      return kSampleRate / (static_cast<double>(lag) + shift);
    }
  return 0;
}

// A 16-bit stereo WAV as written by WavWriter; empty on anything else.
inline Stereo ReadWav(const std::filesystem::path& path, int* rate = nullptr) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Stereo out;
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " || bytes[22] != 2 || bytes[34] != 16)
    return out;
  if (rate) *rate = static_cast<int>(u32(24));
  const size_t data = u32(40);
  if (44 + data > bytes.size()) return out;
  for (size_t i = 44; i + 1 < 44 + data; i += 2)
    out.samples.push_back(static_cast<float>(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)) / 32767.f);
  return out;
}

}  // namespace freeride::test
