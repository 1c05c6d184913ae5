/*
 * Streams stereo float frames to disk as 16-bit PCM behind a 44-byte header. Open writes that
 * header with a data length of zero, Write appends samples and counts frames, and Close seeks back
 * to write the header again with the real length. A short write only sets failed_, so the caller
 * learns of it from Close.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/audio/clip_synth.h"

namespace freeride {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kHeaderBytes = 44;

// Little-endian on any host, as RIFF needs: 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::array<uint8_t, kHeaderBytes> Header(uint32_t dataBytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // Counts what follows this field: the header's 44 bytes less the first 8, plus the data.
  Put32(h.data() + 4, 36 + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h.data() + 16, 16);
  Put16(h.data() + 20, 1);  // PCM
  Put16(h.data() + 22, kChannels);
  Put32(h.data() + 24, kSampleRate);
  Put32(h.data() + 28, kSampleRate * kChannels * kBytesPerSample);
  Put16(h.data() + 32, kChannels * kBytesPerSample);
  Put16(h.data() + 34, 8 * kBytesPerSample);
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h.data() + 40, dataBytes);
  return h;
}

}  // namespace

bool WavWriter::Open(const std::filesystem::path& path, std::string& error) {
  // Finishes a file that is still open; its result is dropped here.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  frames_ = 0;
  failed_ = false;
  auto h = Header(0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  return true;
}

void WavWriter::Write(const float* interleaved, int frames) {
  if (!file_) return;
  std::array<uint8_t, 4096> bytes;
  const int perChunk = static_cast<int>(bytes.size()) / (kChannels * kBytesPerSample);
  for (int done = 0; done < frames; done += perChunk) {
    const int n = std::min(perChunk, frames - done);
    for (int i = 0; i < n * kChannels; ++i) {
      float s = std::clamp(interleaved[done * kChannels + i], -1.f, 1.f);
      // Scaling by 32767 keeps both ends inside int16_t: 1 gives 32767 and -1 gives -32767.
      Put16(bytes.data() + kBytesPerSample * i,
            static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767))));
    }
    const auto size = static_cast<size_t>(n * kChannels * kBytesPerSample);
    if (std::fwrite(bytes.data(), 1, size, file_) != size) failed_ = true;
  }
  frames_ += frames;
}

bool WavWriter::Close() {
  // A repeated Close, such as the destructor's, returns the last result again.
  if (!file_) return !failed_;
  // A WAV file cannot say more than 4 GiB; a longer mix keeps its samples with the largest length.
  const long long bytes = frames_ * kChannels * kBytesPerSample;
  // Leaving 36 free keeps the header's 36 + dataBytes from wrapping past 32 bits.
  auto h = Header(static_cast<uint32_t>(std::min<long long>(bytes, 0xFFFFFFFFLL - 36)));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size())
    failed_ = true;
  // Closing flushes buffered samples, so a full disk may show only here.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace freeride
