/*
 * Carries the game's sound to a device or a WAV file. PlayAudio owns the live device for its
 * lifetime, while SessionAudioFile watches a session's frames and renders as much sound as the
 * World's realtime clock has advanced. For the file the order is Open, Observe, the session's
 * frames, then Close; without a file name each of these steps does nothing and succeeds.
 */
#include "app/audio_out.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "app/session.h"
#include "platform/engine/log.h"

namespace freeride {

void AddAudioOutOption(CLI::App& command, std::string& file, bool virtualTime) {
  command
      .add_option("--audio-out", file,
                  virtualTime ? "write the session's sound to FILE (WAV), in the session's time"
                              : "also write what the game plays to FILE (WAV)")
      ->type_name("FILE.wav");
}

namespace {

// Shows the log on stderr while alive.
class StderrLog {
 public:
  StderrLog()
      : sink_(Log::AddSink([](LogLevel level, std::string_view message) {
          std::cerr << "freeride: " << LogLevelName(level) << ": " << message << "\n";
        })) {}
  ~StderrLog() { Log::RemoveSink(sink_); }
  StderrLog(const StderrLog&) = delete;
  StderrLog& operator=(const StderrLog&) = delete;

 private:
  int sink_;
};

}  // namespace

PlayAudio::~PlayAudio() {
  Finish();
}

// May be called more than once: the device is dropped after closing, so a later call, such as the
// destructor's, finds none and returns true.
bool PlayAudio::Finish() {
  StderrLog log;
  bool complete = !device_ || device_->Close();
  device_.reset();
  return complete;
}

std::unique_ptr<PlayAudio> StartPlayAudio(const std::string& wavFile) {
  StderrLog log;
  std::unique_ptr<PlayAudio> audio(new PlayAudio);
  audio->device_ = AudioDevice::Open(audio->output_, wavFile);
  // Without even a dummy device the game still runs, silent; only a file that cannot be made stops it.
  if (!audio->device_ && !wavFile.empty()) return nullptr;
  return audio;
}

bool SessionAudioFile::Open(const std::string& wavFile, std::ostream& err) {
  if (wavFile.empty()) return true;
  std::string error;
  if (!wav_.Open(wavFile, error)) {
    err << "--audio-out: cannot write " << error << "\n";
    return false;
  }
  path_ = wavFile;
  // Created only once the file is open; a null output_ is how Observe and Close know there is
  // nothing to write.
  output_ = std::make_unique<AudioOutput>();
  return true;
}

void SessionAudioFile::Observe(Session& session) {
  if (!output_) return;
  // The observer keeps a bare `this`, so this object must outlive the session's last frame.
  session.AddFrameObserver([this](World& world) { Frame(world); });
}

void SessionAudioFile::Frame(World& world) {
  // A restart boots a new World (which attached itself) whose clock starts again.
  if (&world != world_ || world.time().realtime < renderedUntil_) {
    world_ = &world;
    renderedUntil_ = 0;
  }
  const double now = world.time().realtime;
  const auto frames = static_cast<int>(std::llround((now - renderedUntil_) * kSampleRate));
  if (frames <= 0) return;
  // Advances by the sound actually rendered, not to `now`, so rounding carries over instead of
  // adding up. At 48000 Hz a 0.0101 s step is 484.8 frames: 485 are written and the next step
  // starts 0.2 of a frame ahead.
  renderedUntil_ += static_cast<double>(frames) / kSampleRate;
  // Two floats per frame of sound, one for each channel.
  buffer_.resize(2 * static_cast<size_t>(frames));
  output_->Render(buffer_.data(), frames);
  wav_.Write(buffer_.data(), frames);
}

bool SessionAudioFile::Close(std::ostream& err) {
  if (!output_) return true;
  // Call this after the last frame, since Frame renders through output_ without a check. A second
  // Close returns true.
  output_.reset();
  if (wav_.Close()) return true;
  err << "--audio-out: " << path_ << " could not be written in full\n";
  return false;
}

}  // namespace freeride
