/*
 * Records a game session as its commands, inputs and steps with short hashes of the results, and
 * plays such a recording back to find the first frame that comes out differently. ReplayRecorder
 * and ReplayPlayer both hook into a Session and drive a ReplayState, so both must call it in the
 * same order: Begin before something runs, Frame after a step. The player compares hashes in
 * AfterStep, and CheckReplay turns the outcome into an exit status.
 */
#include "app/replay.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/interrupt.h"
#include "platform/device/device.h"
#include "platform/device/screen.h"
#include "platform/engine/transform.h"
#include "platform/packages/character/character_controller.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/window/window_input.h"

namespace freeride {
namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// FNV-1a: each byte is XORed in before the multiplication, so the order of the bytes counts. The
// running value goes in and out through h, which lets several calls build one hash.
void Mix(uint64_t& h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

// XORs the eight bytes into one, so a change in any single byte shows: the low part of
// 0x0100000000000002 becomes 0x01000002, then 0x0102, then 0x03.
uint8_t Fold(uint64_t h) {
  h ^= h >> 32;
  h ^= h >> 16;
  h ^= h >> 8;
  return static_cast<uint8_t>(h);
}

constexpr int64_t kMB = 1 << 20;

const char* NetworkName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable:
      return "offline";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "carrier";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "wifi";
  }
  return "wifi";
}

}  // namespace

std::vector<uint64_t> TrackedObjects(World& world) {
  std::vector<uint64_t> ids;
  for (auto* car : world.FindObjectsOfType<Vehicle>(true)) ids.push_back(car->gameObject()->GetInstanceID());
  for (auto* body : world.FindObjectsOfType<CharacterController>(true))
    ids.push_back(body->gameObject()->GetInstanceID());
  return ids;
}

// Hashes the floats bit for bit, without tolerance, so the slightest drift shows. Ids are looked
// up each time, which lets a destroyed object drop out instead of leaving a dangling pointer.
uint64_t PositionsHash(World& world, const std::vector<uint64_t>& tracked) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint64_t id : tracked) {
    auto* obj = static_cast<GameObject*>(world.Lookup(id));
    if (!obj) continue;
    Vector3 p = obj->transform()->position();
    Quaternion q = obj->transform()->rotation();
    float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    Mix(h, values, sizeof values);
  }
  return h;
}

uint64_t ReplayState::positions() {
  World& world = session_->world();
  long long frame = world.time().frameCount;
  // The list of ids is reused until the world, scene or object count changes, the frame count goes
  // back, or 60 frames have passed; the last catches one object replaced by another at the same
  // count. The rule rests on game state alone, so recorder and player refresh on the same frames.
  if (&world != trackedWorld_ || frame < trackedFrame_ || frame - trackedFrame_ >= 60 ||
      world.objects().size() != trackedCount_ || world.activeScene() != trackedScene_) {
    tracked_ = TrackedObjects(world);
    trackedWorld_ = &world;
    trackedCount_ = world.objects().size();
    trackedScene_ = world.activeScene();
    trackedFrame_ = frame;
  }
  return PositionsHash(world, tracked_);
}

// Counts, time and trail hash are kept, because a recording runs on across sessions; only what
// belongs to the old session is dropped. Clearing trackedWorld_ matters when a new World lands at
// the old one's address.
void ReplayState::Bind(Session& session) {
  session_ = &session;
  trackedWorld_ = nullptr;
  hashedUpTo_ = 0;
  open_ = false;
  depth = 0;
}

// Moves past trail lines written since the last unit closed, so output made outside a command,
// input or step stays out of the hash.
void ReplayState::Begin() {
  if (open_) return;
  hashedUpTo_ = session_->trail().size();
  open_ = true;
}

void ReplayState::Hash() {
  const auto& trail = session_->trail();
  for (; hashedUpTo_ < trail.size(); ++hashedUpTo_) {
    Mix(trailHash_, trail[hashedUpTo_].data(), trail[hashedUpTo_].size());
    Mix(trailHash_, "\n", 1);
    ++trailLines_;
  }
}

uint16_t ReplayState::Frame(double dt, bool& checkpoint) {
  Hash();
  // Inside a command depth is above 0, and the unit stays open so that lines between its steps
  // still count.
  if (depth == 0) open_ = false;
  ++frames_;
  time_ += dt;
  checkpoint = time_ >= nextCheckpoint_;
  if (checkpoint) nextCheckpoint_ = std::floor(time_) + 1;
  uint64_t trail = trailHash_ ^ trailLines_;
  // Positions take the high byte and the trail the low one; ReplayPlayer::AfterStep relies on this
  // to say which of them differs.
  return static_cast<uint16_t>(Fold(positions()) << 8 | Fold(trail));
}

ReplayStart RecordingStart(const Session& session, const std::string& mode, unsigned long long seed) {
  ReplayStart s;
  s.seed = seed;
  s.mode = mode;
  s.width = session.options().windowWidth;
  s.height = session.options().windowHeight;
  s.systemMemoryMB = Device::SystemMemoryMB();
  // Memory is cut to whole megabytes, 5,000,000 bytes to 4 MB, and ApplyDevice below then puts the
  // rounded figures in force, so the recorded game runs on exactly what the recording holds.
  s.availableBytes = Device::Ram().availableBytes / kMB * kMB;
  HeapFigures heap = Device::Heap();
  s.heapUsedBytes = (heap.totalBytes - heap.freeBytes) / kMB * kMB;
  s.heapMaxBytes = std::max<int64_t>(kMB, heap.maxBytes / kMB * kMB);
  s.sdkLevel = Device::SdkLevel();
  s.reachability = static_cast<int>(Device::Reachability());
  ApplyDevice(s);
  return s;
}

void ApplyDevice(const ReplayStart& s) {
  Device::SetSystemMemoryMB(s.systemMemoryMB);
  Device::SetAvailableMemoryBytes(s.availableBytes);
  Device::SetHeapBytes(s.heapUsedBytes, s.heapMaxBytes);
  Device::SetSdkLevel(s.sdkLevel);
  Device::SetReachability(static_cast<NetworkReachability>(s.reachability));
}

// Takes only regular files directly in dir, without subdirectories. A directory that cannot be
// opened gives an empty map, and a file that cannot be opened is left out.
std::map<std::string, std::string> SnapshotDataDir(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // SQLite's shared-memory index is rebuilt from the WAL; recordings are no state of the game.
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || name.ends_with("-shm") || name.ends_with(".replay"))
      continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on bytes, not on in, so it is kept with empty contents.
    if (in) files[name] = bytes.str();
  }
  return files;
}

// ---- recording

ReplayRecorder::ReplayRecorder(Session& session, std::ofstream* file, bool keep, const std::string& mode,
                               bool drawn)
    : session_(&session), writer_(file, keep) {
  ReplayStart start = RecordingStart(session, mode, session.options().seed);
  start.drawn = drawn;
  start.files = SnapshotDataDir(session.options().dataDir);
  writer_.Start(start);
  state_.Bind(session);
  session.SetHooks(this);
  secondStarts_.push_back(0);
}

ReplayRecorder::~ReplayRecorder() {
  writer_.End();
}

void ReplayRecorder::NewSession(Session& session) {
  session_ = &session;
  state_.Bind(session);
  session.SetHooks(this);
  writer_.NewSession();
}

// Brings the simulated device up to date with the real one, looking again once 60 frames have
// passed. Changes go in as commands, not through the Device setters, so that they are recorded and
// a replay repeats them.
void ReplayRecorder::FollowDevice() {
  if (!session_->options().realDevice || state_.frames() - followedAt_ < 60) return;
  followedAt_ = state_.frames();
  auto run = [this](std::vector<std::string> tokens) {
    std::string text = JoinTokens(tokens);
    session_->Execute({0, std::move(tokens), text});
  };
  int64_t avail = Device::RealRam().availableBytes / kMB;
  if (avail != Device::Ram().availableBytes / kMB) run({"memory", "avail", std::to_string(avail)});
  HeapFigures heap = Device::Heap();
  int64_t used = Device::RealHeapInUseBytes() / kMB;
  if (used != (heap.totalBytes - heap.freeBytes) / kMB)
    run({"memory", "heap", std::to_string(used), std::to_string(heap.maxBytes / kMB)});
  NetworkReachability net = Device::DetectReachability();
  if (net != Device::Reachability()) run({"network", NetworkName(net)});
}

std::string ReplayRecorder::LastSeconds(double seconds) const {
  double from = std::floor(state_.time() - seconds + 1e-6);  // a sum of steps falls a hair short
  // With 12.4 s played and 5 asked for, from is 7 and the excerpt starts at the seventh
  // checkpoint, a little earlier than asked. Asking for more than was played starts at 0.
  size_t second = from <= 0 ? 0 : std::min(secondStarts_.size() - 1, static_cast<size_t>(from));
  return writer_.Closed(secondStarts_[second]);
}

void ReplayRecorder::BeforeCommand(const ScriptLine& line) {
  if (state_.depth++ > 0) return;
  state_.Begin();
  // A wait is its frames, recorded one by one: a replay steps them itself, so that it can stop at any
  // one of them (a frame step, a recording cut in the middle of a wait).
  const std::string& name = line.tokens[0];
  if (name != "wait" && name != "frames") writer_.Command(JoinTokens(line.tokens));
}

void ReplayRecorder::AfterCommand() {
  if (--state_.depth == 0) state_.Close();
}

void ReplayRecorder::BeforeStep() {
  state_.Begin();
  // The cameras map screen points on the size of the last frame drawn: a replay needs it, not its own.
  if (Screen::width() != screenWidth_ || Screen::height() != screenHeight_) {
    WindowInput screen;
    screen.kind = WindowInput::Kind::Screen;
    screen.width = screenWidth_ = Screen::width();
    screen.height = screenHeight_ = Screen::height();
    writer_.Input(EncodeWindowInput(screen));
  }
}

void ReplayRecorder::AfterStep(double dt) {
  bool checkpoint = false;
  uint16_t hash = state_.Frame(dt, checkpoint);
  writer_.Frame(StepCode(dt), hash);
  if (!checkpoint) return;
  writer_.Checkpoint(state_.positions(), state_.trailLines(), state_.trailHash());
  secondStarts_.push_back(state_.frames());
}

void ReplayRecorder::Input(const std::string& text) {
  state_.Begin();
  writer_.Input(text);
}

// ---- playing back

ReplayPlayer::ReplayPlayer(const Replay& replay, ReplayOptions options)
    : replay_(replay), options_(std::move(options)) {
  Restart();
}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::Restart() {
  // The old session ends before its data directory is replaced under it. Each restart gets a fresh
  // directory with the recorded files, so nothing an earlier pass saved leaks in.
  session_.reset();
  data_ = std::make_unique<TempDir>("freeride-replay");
  for (auto& [name, bytes] : replay_.start.files) data_->Write(name, bytes);
  next_ = 0;
  state_ = ReplayState();
  divergence_.clear();
  NewSession();
}

void ReplayPlayer::NewSession() {
  session_.reset();  // the old World ends first, as the recorded process did
  SessionOptions so;
  so.dataDir = data_->path();
  so.assetsDir = options_.assetsDir;
  so.trailOut = options_.trailOut;
  so.seed = replay_.start.seed;
  so.windowWidth = replay_.start.width;
  so.windowHeight = replay_.start.height;
  // A script's session starts on the simulated phone, online; a player's on the figures recorded.
  bool script = replay_.start.mode == "script";
  so.startOnline = script;
  session_ = std::make_unique<Session>(std::move(so));
  if (!script) ApplyDevice(replay_.start);
  inputs_ = std::make_unique<WindowInputs>();
  state_.Bind(*session_);
  session_->SetHooks(this);
  if (options_.attach) options_.attach(*session_);
  session_->Boot();
}

bool ReplayPlayer::NextFrame() {
  const auto& records = replay_.records;
  if (next_ >= records.size()) return false;
  long long before = state_.frames();
  while (next_ < records.size() && state_.frames() == before) {
    const ReplayRecord& r = records[next_];
    if (r.kind == ReplayRecord::Kind::Frame) {
      session_->Step(StepSeconds(r.dtCode));  // AfterStep takes the record
    } else {
      // Passed before it is applied: a command may step frames itself, and AfterStep then expects
      // their Frame records at next_.
      ++next_;
      Apply(r);
    }
  }
  return true;
}

// Play only runs forward, so going from frame 500 to 120 starts over and plays 120 frames. A
// target past the end stops at the last frame.
void ReplayPlayer::Seek(long long frame) {
  if (frame < state_.frames()) Restart();
  while (state_.frames() < frame && NextFrame()) {
  }
}

void ReplayPlayer::Apply(const ReplayRecord& r) {
  switch (r.kind) {
    case ReplayRecord::Kind::Command:
      try {
        auto tokens = TokenizeLine(r.text, 0);
        session_->Execute({0, std::move(tokens), r.text});
      } catch (const Interrupt::Interrupted&) {
        // Has to reach CheckReplay, which turns it into an exit status, so it is caught ahead of
        // the general handler.
        throw;
      } catch (const std::exception&) {
        // As when it was played: the console said why and the game went on.
      }
      break;
    case ReplayRecord::Kind::Input:
      state_.Begin();  // what the game makes of an input is its own, as the recorder counted it
      if (auto in = DecodeWindowInput(r.text)) {
        inputs_->Apply(session_->world(), *in);
        if (in->kind == WindowInput::Kind::Screen) {
          screenWidth_ = in->width;
          screenHeight_ = in->height;
        }
      } else {
        Diverged("the recording holds an input this build does not know: " + r.text);
      }
      break;
    case ReplayRecord::Kind::NewSession:
      NewSession();
      break;
    default:
      break;  // a checkpoint whose frame was not played as recorded: already reported
  }
}

// DrawWorld sets the shared Screen to the size of its own frame; this puts back the recorded size
// that the game's cameras need. Nothing is set until the recording has given one.
void ReplayPlayer::RestoreScreen() {
  if (screenWidth_ > 0) Screen::SetSize(screenWidth_, screenHeight_);
}

void ReplayPlayer::Diverged(const std::string& what) {
  if (divergence_.empty())
    divergence_ = fmt::format("frame {} ({:.3f} s of game time): {}", state_.frames(), state_.time(), what);
}

void ReplayPlayer::BeforeCommand(const ScriptLine&) {
  if (state_.depth++ == 0) state_.Begin();
}

void ReplayPlayer::AfterCommand() {
  if (--state_.depth == 0) state_.Close();
}

void ReplayPlayer::BeforeStep() {
  state_.Begin();
}

void ReplayPlayer::AfterStep(double dt) {
  const auto& records = replay_.records;
  bool checkpoint = false;
  uint16_t hash = state_.Frame(dt, checkpoint);
  if (next_ >= records.size() || records[next_].kind != ReplayRecord::Kind::Frame) {
    Diverged("the game ran a frame more than the recording has here");
    return;
  }
  const ReplayRecord& frame = records[next_++];
  if (StepCode(dt) != frame.dtCode) {
    Diverged(fmt::format("it stepped {} s where the recording stepped {} s", dt, StepSeconds(frame.dtCode)));
  } else if ((hash ^ frame.frameHash) & 0xff00) {
    // 0x3a51 against 0x3b51 differs in the high byte, so positions; 0x3a51 against 0x3a7f only in
    // the low one, so the trail. One byte misses a difference about once in 256; the checkpoints
    // below compare the full hashes.
    Diverged("the car and character positions differ from the recording");
  } else if (hash != frame.frameHash) {
    Diverged("the trail differs from the recording");
  }
  while (next_ < records.size() && records[next_].kind == ReplayRecord::Kind::Checkpoint) {
    const ReplayRecord& k = records[next_++];
    if (!checkpoint) {
      Diverged("the recording has a checkpoint where the game time is not a whole second");
    } else if (k.positions != state_.positions()) {
      Diverged("the car and character positions differ from the recording's checkpoint");
    } else if (k.trailLines != state_.trailLines() || k.trailHash != state_.trailHash()) {
      Diverged(fmt::format("the trail differs from the recording's checkpoint ({} lines, the recording {})",
                           state_.trailLines(), k.trailLines));
    }
  }
  // Done after the comparison, so whatever building the list changes in the World shows from the
  // next frame's hash on.
  if (replay_.start.drawn) {
    World& world = session_->world();
    BuildUiDrawList(&world, CanvasMapping::Fit(Screen::width(), Screen::height()), world.time().realtime,
                    ui_);
  }
}

std::optional<Replay> ReadReplayFor(const std::filesystem::path& file, std::ostream& err) {
  std::string error;
  auto replay = ReadReplay(file, &error);
  if (!replay) err << "replay: " << error << "\n";
  return replay;
}

// Gives 0 when the frames played matched, also for a recording cut short; 1 when it diverged; 2
// when it could not be read or played; and 128 plus the signal when interrupted, such as 130 for
// SIGINT.
int CheckReplay(const std::filesystem::path& file, const ReplayOptions& options, std::ostream& out,
                std::ostream& err) {
  auto replay = ReadReplayFor(file, err);
  if (!replay) return 2;
  std::unique_ptr<ReplayPlayer> player;
  try {
    player = std::make_unique<ReplayPlayer>(*replay, options);
    while (player->divergence().empty() && player->NextFrame()) {
    }
  } catch (const Interrupt::Interrupted& e) {
    err << "replay: " << e.what() << "\n";
    return 128 + e.signal;
  } catch (const std::exception& e) {
    err << "replay: the game could not play the recording: " << e.what() << "\n";
    return 2;
  }
  if (!player->divergence().empty()) {
    err << "replay: " << file.string() << " diverged at " << player->divergence() << "\n";
    return 1;
  }
  out << fmt::format("replay: {} frames ({:.1f} s of game time) matched the recording", player->frame(),
                     player->time());
  if (!replay->ended)
    out << fmt::format("; it was cut at byte {} of {}, and ends with its last whole frame, {}",
                       replay->wholeBytes, replay->fileBytes, replay->frames);
  out << "\n";
  return 0;
}

}  // namespace freeride
