/*
 * Runs the mix on SDL's audio thread and, when a WAV copy is wanted, passes the same samples to a
 * writer thread, so file writes do not hold up the sound. Open sizes the buffers before the device
 * starts; then Fill renders, copies into the ring and keeps the timing figures, while Drain
 * empties the ring into the file. Fill alone moves head_ and Drain alone moves tail_, so the ring
 * needs no lock. Close ends the callback first, then the writer, then the file.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/log.h"

namespace freeride {
namespace {

constexpr size_t kRingSamples = size_t{1} << 18;  // 2.7 s of stereo
constexpr int kHistogramMicros = 20000;

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Looking for a sound card where there is none, the ALSA library writes pages of complaints to stderr;
// the warning below says it in one line, so they are kept off the terminal while SDL looks.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Opens the default output of the driver SDL has initialised; 0 when it has none.
SDL_AudioDeviceID OpenDefault(void* self, SDL_AudioCallback callback, int& periodFrames) {
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = AudioDevice::kBufferFrames;
  want.callback = callback;
  want.userdata = self;
  // SDL converts to whatever the card wants, so the mixer always sees 48 kHz stereo float.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id) periodFrames = have.samples;
  return id;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioOutput& output, const std::filesystem::path& wavCopy) {
  std::unique_ptr<AudioDevice> d(new AudioDevice(output));
  d->renderMicros_.assign(kHistogramMicros + 1, 0);
  if (!wavCopy.empty()) {
    std::string error;
    if (!d->wav_.Open(wavCopy, error)) {
      Log::Error("--audio-out: cannot write {}", error);
      return nullptr;
    }
    // A non-empty ring is also how Fill knows that a WAV copy is wanted.
    d->ring_.assign(kRingSamples, 0.f);
  }
  std::string why;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      d->ownsSubsystem_ = true;
      d->device_ = OpenDefault(d.get(), Callback, d->periodFrames_);
      if (!d->device_) {
        // Copied before SDL_QuitSubSystem, which may change SDL's error text.
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d->ownsSubsystem_ = false;
      }
    } else {
      why = SDL_GetError();
    }
  }
  if (!d->device_) {
    Log::Warning("No sound device ({}); the game plays silent.", why.empty() ? "none found" : why);
    // SDL_AudioInit picks a driver by name, outside SDL's subsystem count, so ownsSubsystem_ stays
    // false and Close ends it with SDL_AudioQuit.
    if (SDL_AudioInit("dummy") == 0) d->device_ = OpenDefault(d.get(), Callback, d->periodFrames_);
    if (!d->device_) {
      Log::Error("Not even SDL's dummy sound driver opens: {}", SDL_GetError());
      SDL_AudioQuit();
      return nullptr;
    }
  }
  d->driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  if (d->wav_.isOpen()) d->writer_ = std::thread([dev = d.get()] { dev->Drain(); });
  // SDL opens a device paused, so no callback runs until here, when the histogram, ring and writer
  // thread are ready.
  SDL_PauseAudioDevice(d->device_, 0);
  return d;
}

AudioDevice::~AudioDevice() {
  Close();
}

bool AudioDevice::Close() {
  if (closed_) return wavComplete_;
  closed_ = true;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  if (ownsSubsystem_)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  else
    SDL_AudioQuit();
  if (writer_.joinable()) {
    // The callback has ended, so head_ is final before the writer sees stop_.
    stop_ = true;
    writer_.join();
  }
  if (wav_.isOpen() && !wav_.Close()) {
    wavComplete_ = false;
    Log::Error("--audio-out: the WAV file could not be written in full");
  }
  Stats s = stats();
  Log::Info(
      "Sound ({} driver): {} buffers of {} frames, {} late, {} slow renders, render median {:.3f} ms, max "
      "{:.3f} ms{}",
      driver_, s.buffers, periodFrames_, s.late, s.slowRenders, s.medianRenderMs, s.maxRenderMs,
      s.droppedFrames ? fmt::format(", {} frames missing from the WAV copy", s.droppedFrames) : "");
  return wavComplete_;
}

AudioDevice::Stats AudioDevice::stats() const {
  Stats s;
  s.buffers = buffers_;
  s.late = late_;
  s.slowRenders = slow_;
  s.maxRenderMs = static_cast<double>(maxRenderNs_) / 1e6;
  s.droppedFrames = dropped_;
  long long seen = 0;
  for (size_t us = 0; us < renderMicros_.size(); ++us) {
    seen += renderMicros_[us];
    // The median is the first bin that brings the running count to half the buffers: with 5
    // buffers, the bin holding the third fastest (2 * 3 >= 5).
    if (2 * seen >= buffers_ && buffers_ > 0) {
      s.medianRenderMs = static_cast<double>(us) / 1000;
      break;
    }
  }
  return s;
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
  static_cast<AudioDevice*>(self)->Fill(reinterpret_cast<float*>(stream),
                                        bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioDevice::Fill(float* out, int frames) {
  const long long start = NowNs();
  const long long periodNs = 1'000'000'000LL * frames / kSampleRate;
  // At 512 frames a buffer lasts about 10.67 ms, so a gap above about 21.33 ms is late; the first
  // buffer has no gap.
  if (lastStartNs_ && start - lastStartNs_ > 2 * periodNs) ++late_;
  lastStartNs_ = start;
  output_.Render(out, frames);
  if (!ring_.empty()) {
    const size_t n = 2 * static_cast<size_t>(frames);
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    // Both counters only grow and are wrapped when indexing, so head - tail is what still waits to
    // be written. A buffer that does not fit is dropped whole, since the audio thread must not
    // wait for the writer.
    if (head - tail + n > ring_.size()) {
      dropped_ += frames;
    } else {
      for (size_t i = 0; i < n; ++i) ring_[(head + i) % ring_.size()] = out[i];
      head_.store(head + n, std::memory_order_release);
    }
  }
  const long long took = NowNs() - start;
  ++buffers_;
  if (took > periodNs) ++slow_;
  maxRenderNs_ = std::max(maxRenderNs_, took);
  // Renders of 20 ms or more share the last bin, hence the extra one.
  ++renderMicros_[static_cast<size_t>(std::min<long long>(took / 1000, kHistogramMicros))];
}

void AudioDevice::Drain() {
  std::vector<float> chunk;
  chunk.reserve(8192);
  for (;;) {
    // Read before head_: once stop_ is seen set, the head read next is final and this pass writes
    // all that is left. In the other order, samples added in between could be missed.
    const bool last = stop_.load();
    const size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    while (tail < head) {
      const size_t n = std::min<size_t>(head - tail, 8192);
      chunk.resize(n);
      for (size_t i = 0; i < n; ++i) chunk[i] = ring_[(tail + i) % ring_.size()];
      tail += n;
      // Moved only after the samples are copied out, as Fill may overwrite their places from here
      // on.
      tail_.store(tail, std::memory_order_release);
      wav_.Write(chunk.data(), static_cast<int>(n / 2));
    }
    if (last) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace freeride
