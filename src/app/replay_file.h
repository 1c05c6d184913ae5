// The replay file: a played session as its starting state and every input with the frame it reached the
// game in, written a record at a time so that a crash or a kill leaves a prefix that replays
// (docs/replay.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace freeride {

// Where the game was when the recording began.
struct ReplayStart {
  unsigned long long seed = 1;
  std::string mode = "script";  // "console", "window" or "script" (the monkey): which inputs it holds
  int width = 1280, height = 720;
  // The device's figures, fixed for the whole recording.
  int systemMemoryMB = 0;
  int64_t availableBytes = 0, heapUsedBytes = 0, heapMaxBytes = 0;
  int sdkLevel = 0;
  int reachability = 0;  // NetworkReachability
  // Every frame was drawn after its step: the UI's overlays noted it (a full-screen ad counts down only
  // while it is drawn), so a replay notes it too.
  bool drawn = false;
  // The data directory's files by name (the preference store, the configuration cache, the records).
  std::map<std::string, std::string> files;
};

// The player's side of a frame's step, exact: 0 stands for the scripted 1/60 s, anything else for that
// many microseconds of the real clock (the recorded game steps by the rounded value too).
double StepSeconds(uint32_t dtCode);
uint32_t StepCode(double seconds);

struct ReplayRecord {
  enum class Kind : char {
    Command = 'C',     // a console or script command line, run before the next frame's step
    Input = 'I',       // a window input (keys, pointer, pad, focus), as WindowInput text
    Frame = 'F',       // one step: dtCode and the low bits of the state after it
    Checkpoint = 'K',  // once a second of game time: the full hashes after the frame before it
    NewSession = 'N',  // the process ended and the game started again on the same data
    WatchFrom = 'W',   // where watching starts (a bug report's last minutes): frame number
  };
  Kind kind = Kind::Frame;
  std::string text;
  uint32_t dtCode = 0;
  uint16_t frameHash = 0;
  uint64_t positions = 0, trailHash = 0, trailLines = 0;
};

struct Replay {
  ReplayStart start;
  std::vector<ReplayRecord> records;  // up to the last whole frame
  bool ended = false;                 // the recording was closed; otherwise it was cut (a crash, a kill)
  uint64_t wholeBytes = 0;            // the bytes that made whole frames
  uint64_t fileBytes = 0;
  long long frames = 0;
  long long watchFrom = 0;  // frames to run before watching
};

// Reads a recording; nothing, with the reason, when it is no recording or its start is not whole.
std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string* error);
std::optional<Replay> ParseReplay(const std::string& bytes, std::string* error);

// Encodes records. Each frame's bytes go to the sink at once, so the file holds every whole frame.
class ReplayWriter {
 public:
  // Bytes as they are encoded: to a file (flushed at each frame) and/or kept in memory.
  explicit ReplayWriter(std::ofstream* file, bool keep);
  void Start(const ReplayStart& start);
  void Command(const std::string& text) { Text(ReplayRecord::Kind::Command, text); }
  void Input(const std::string& text) { Text(ReplayRecord::Kind::Input, text); }
  void Frame(uint32_t dtCode, uint16_t frameHash);
  void Checkpoint(uint64_t positions, uint64_t trailLines, uint64_t trailHash);
  void NewSession();
  void End();
  // The recording so far, closed, with watching starting at `watchFrom` (kept bytes only).
  std::string Closed(long long watchFrom) const;
  bool failed() const { return failed_; }
  const std::string& kept() const { return kept_; }

 private:
  void Text(ReplayRecord::Kind kind, const std::string& text);
  void Put(const std::string& bytes, bool flush);

  std::ofstream* file_;
  bool keep_;
  bool failed_ = false;
  std::string kept_;
  std::string pending_;  // records since the last frame, written with it
};

}  // namespace freeride
