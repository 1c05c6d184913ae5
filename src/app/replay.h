// Recording a session as it is played, and playing a recording back on the virtual clock, checking at
// every frame that the game does what it did (docs/replay.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/replay_file.h"
#include "app/session.h"
#include "platform/engine/temp_dir.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

// The cars and the characters, by object id in object order.
std::vector<uint64_t> TrackedObjects(World& world);
// Where they are, to the last bit: their positions and rotations (those gone since are left out).
uint64_t PositionsHash(World& world, const std::vector<uint64_t>& tracked);

// What both sides of a replay follow of a session: the trail lines the game made (not those of the host
// between frames: its screenshots, its controllers), the frames and the game time they covered.
class ReplayState {
 public:
  void Bind(Session& session);  // a new session (the monkey's): its trail starts empty
  void Begin();                 // a command, an input or a step begins: earlier lines are the host's
  void Hash();                  // takes in the game's lines since
  void Close() {
    Hash();
    open_ = false;
  }
  // After a frame's step: the frame's short hash; true in `checkpoint` once a second of game time.
  uint16_t Frame(double dt, bool& checkpoint);
  uint64_t positions();
  uint64_t trailHash() const { return trailHash_; }
  uint64_t trailLines() const { return trailLines_; }
  long long frames() const { return frames_; }
  double time() const { return time_; }
  int depth = 0;  // commands being run (a command may step frames itself)

 private:
  Session* session_ = nullptr;
  size_t hashedUpTo_ = 0;
  bool open_ = false;
  uint64_t trailHash_ = 0xcbf29ce484222325ull;
  uint64_t trailLines_ = 0;
  long long frames_ = 0;
  double time_ = 0, nextCheckpoint_ = 1;
  // Finding the cars costs a look at every component: done again only when the objects may have changed.
  std::vector<uint64_t> tracked_;
  const World* trackedWorld_ = nullptr;
  size_t trackedCount_ = 0;
  SceneHandle trackedScene_ = 0;
  long long trackedFrame_ = -1;
};

// The device's figures at the start of a recording, in whole MB, made the session's own.
ReplayStart RecordingStart(const Session& session, const std::string& mode, unsigned long long seed);
void ApplyDevice(const ReplayStart& start);
// The data directory's files at the top (not its folders, links, nor recordings).
std::map<std::string, std::string> SnapshotDataDir(const std::filesystem::path& dir);

// Writes everything a session does into a recording; hooks itself into the session.
class ReplayRecorder final : public SessionHooks {
 public:
  // `mode` as in ReplayStart; `drawn` when the host draws every frame after its step. The device's
  // figures stay as they are now until FollowDevice changes them.
  ReplayRecorder(Session& session, std::ofstream* file, bool keep, const std::string& mode,
                 bool drawn = false);
  ~ReplayRecorder() override;
  // The monkey's next process on the same data.
  void NewSession(Session& session);
  // A player's machine: once a second, its memory and network figures as they are, through the
  // session's `memory` and `network` commands so that a replay gets them at the same frame.
  void FollowDevice();
  // The recording so far, to be watched from `seconds` before its end (a bug report).
  std::string LastSeconds(double seconds) const;
  bool failed() const { return writer_.failed(); }
  long long frames() const { return state_.frames(); }

  void BeforeCommand(const ScriptLine& line) override;
  void AfterCommand() override;
  void BeforeStep() override;
  void AfterStep(double dt) override;
  void Input(const std::string& text) override;

 private:
  Session* session_;
  ReplayWriter writer_;
  ReplayState state_;
  std::vector<long long> secondStarts_;  // the first frame of each second of game time
  long long followedAt_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;  // as last recorded
};

struct ReplayOptions {
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  std::ostream* trailOut = nullptr;
  // Runs for each game the replay starts, before it boots (the browser gives the page a turn there).
  std::function<void(Session&)> attach;
};

// Plays a recording back in a fresh game on a temporary copy of its data directory (the player's own
// store is never touched), a frame at a time, checking each frame against the recording.
class ReplayPlayer final : public SessionHooks {
 public:
  ReplayPlayer(const Replay& replay, ReplayOptions options);
  ~ReplayPlayer() override;
  // A new game from the recording's start (jumping back replays from there).
  void Restart();
  // Plays the recording's next frame with the inputs before it; false at its end.
  bool NextFrame();
  // Plays on to frame `frame` (from the start when it lies behind).
  void Seek(long long frame);
  long long frame() const { return state_.frames(); }
  long long frames() const { return replay_.frames; }
  double time() const { return state_.time(); }
  // The first difference from the recording, empty while every frame matched.
  const std::string& divergence() const { return divergence_; }
  // The screen size the recording's game had, again after a frame drawn at the watcher's own size.
  void RestoreScreen();
  Session& session() { return *session_; }
  const Replay& replay() const { return replay_; }

  void BeforeCommand(const ScriptLine&) override;
  void AfterCommand() override;
  void BeforeStep() override;
  void AfterStep(double dt) override;
  void Input(const std::string&) override {}

 private:
  void NewSession();
  void Apply(const ReplayRecord& record);
  void Diverged(const std::string& what);

  const Replay& replay_;
  ReplayOptions options_;
  std::unique_ptr<TempDir> data_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<class WindowInputs> inputs_;
  ReplayState state_;
  size_t next_ = 0;
  std::string divergence_;
  int screenWidth_ = 0, screenHeight_ = 0;  // as the recording last set it
  UiDrawList ui_;  // the UI built after a drawn frame, only for what its overlays note
};

// ReadReplay for the `replay` command: the reason on `err` when it cannot be read.
std::optional<Replay> ReadReplayFor(const std::filesystem::path& file, std::ostream& err);

// `freeride replay FILE --check`: 0 when it matched to its last whole frame, 1 at the first divergence,
// 2 for a file that is no recording.
int CheckReplay(const std::filesystem::path& file, const ReplayOptions& options, std::ostream& out,
                std::ostream& err);

}  // namespace freeride
