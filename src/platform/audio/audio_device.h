// The sound card, through SDL2: its callback renders the open AudioOutput. Where there is no sound
// device (a server, CI) it says so once and runs on SDL's dummy driver, which takes the mix in real time
// and plays nothing, so the game and a WAV copy of its sound carry on.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/wav_file.h"

namespace freeride {

class AudioDevice {
 public:
  static constexpr int kBufferFrames = 512;  // 10.7 ms at 48 kHz

  // Opens the default device fed by `output`; with `wavCopy` set, everything it plays is also written
  // there. Null only when not even the dummy driver opens, or the file cannot be made (said in the log).
  static std::unique_ptr<AudioDevice> Open(AudioOutput& output, const std::filesystem::path& wavCopy = {});
  ~AudioDevice();  // Close()
  // Stops the callback, finishes the file and logs how the playback went; false when the WAV copy
  // could not be written in full. Once closed, it only answers again.
  bool Close();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  const std::string& driver() const { return driver_; }

  struct Stats {
    long long buffers = 0;
    long long late = 0;         // a buffer asked for more than two buffer periods after the one before
    long long slowRenders = 0;  // rendering took longer than the buffer lasts
    double medianRenderMs = 0, maxRenderMs = 0;
    long long droppedFrames = 0;  // the WAV copy fell behind
  };
  // Meaningful once the device is closed (the destructor logs it), or for a snapshot of counts.
  Stats stats() const;

 private:
  AudioDevice(AudioOutput& output) : output_(output) {}
  static void Callback(void* self, unsigned char* stream, int bytes);
  void Fill(float* out, int frames);
  void Drain();  // the WAV writer's thread

  AudioOutput& output_;
  uint32_t device_ = 0;
  std::string driver_;
  bool ownsSubsystem_ = false;
  int periodFrames_ = kBufferFrames;

  // Audio thread only while the device runs.
  long long lastStartNs_ = 0;
  long long buffers_ = 0, late_ = 0, slow_ = 0;
  std::vector<int> renderMicros_;  // histogram by whole microseconds, preallocated
  long long maxRenderNs_ = 0;

  // The WAV copy: a ring of samples from the audio thread to a writer thread.
  WavWriter wav_;
  std::vector<float> ring_;
  std::atomic<size_t> head_{0}, tail_{0};
  std::atomic<long long> dropped_{0};
  std::atomic<bool> stop_{false};
  std::thread writer_;
  bool closed_ = false;
  bool wavComplete_ = true;
};

}  // namespace freeride
