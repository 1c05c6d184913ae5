// Writes the mix to a WAV file: 16-bit PCM, stereo, 48 kHz, as every player and sox read it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace freeride {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or replaces) `path`; false with the reason in `error` when it cannot.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // `frames` interleaved stereo frames, clamped to -1..1.
  void Write(const float* interleaved, int frames);
  // Puts the lengths into the header and closes; false when the file could not be written in full.
  bool Close();
  long long frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  long long frames_ = 0;
  bool failed_ = false;
};

}  // namespace freeride
