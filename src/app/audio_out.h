// The host's sound: the sound device of `play`, and `--audio-out FILE.wav` on `play` and `run`.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/wav_file.h"

namespace CLI {
class App;
}

namespace freeride {

class Session;

void AddAudioOutOption(CLI::App& command, std::string& file, bool virtualTime);

// `play`: the default sound device (silent, with one warning, where there is none), the mix copied to
// `wavFile` when one is named. Keep it while the game plays; null when the file cannot be made.
// The device's own lines (no sound device; how the playback went) go to stderr, since no session is
// there to show them when it opens and closes.
class PlayAudio {
 public:
  ~PlayAudio();  // Finish()
  AudioDevice* device() const { return device_.get(); }
  // Closes the device; false (said on stderr) when the WAV copy could not be written in full.
  bool Finish();

 private:
  friend std::unique_ptr<PlayAudio> StartPlayAudio(const std::string& wavFile);
  AudioOutput output_;
  std::unique_ptr<AudioDevice> device_;
};
std::unique_ptr<PlayAudio> StartPlayAudio(const std::string& wavFile);

// `run --audio-out`: the session's mix rendered in virtual time, after every frame it advances, as fast as
// the session runs: 800 frames of sound per 1/60 s of the game's real-time clock.
class SessionAudioFile {
 public:
  // False, with the reason on `err`, when the file cannot be made.
  bool Open(const std::string& wavFile, std::ostream& err);
  // Subscribes the writer to `session`'s frames (nothing when no file is open).
  void Observe(Session& session);
  // Finishes the file; false, with the reason on `err`, when it could not be written in full.
  bool Close(std::ostream& err);

 private:
  void Frame(World& world);

  std::unique_ptr<AudioOutput> output_;
  WavWriter wav_;
  std::string path_;
  const World* world_ = nullptr;
  double renderedUntil_ = 0;  // the World's realtime the file has reached
  std::vector<float> buffer_;
};

}  // namespace freeride
