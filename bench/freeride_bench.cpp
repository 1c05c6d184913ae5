// The performance table of docs/performance.md, measured in one run of this program: the gameplay frame
// tick (with the game's share of it from a callgrind profile), a GamePlay scene load, process start to
// the first frame of the splash, the demo session's simulation rate and peak memory, the ad policy
// simulator's time for a thousand sessions, CheckMemory, and the preference store's Save() table.
// scripts/bench builds it in release mode and runs it.
//
//   freeride_bench [--markdown FILE] [--host FREERIDE] [--no-prefs] [--no-callgrind] [--quick]
//
// Every figure is measured on each run; nothing in the table is typed in by hand. Text below the notes
// marker of an existing FILE (profiling history, before/after figures) is kept as it is.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/script.h"
#include "app/session.h"
#include "health/check_memory_state.h"
#include "platform/audio/registration.h"
#include "platform/engine/assert.h"
#include "platform/engine/world.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/physics/registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/registration.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/tween/registration.h"
#include "platform/ui/registration.h"
#include "prefs_save_table.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace freeride::bench {

// The assets the game runs on (the build's, unless --assets names others).
fs::path g_assets = FREERIDE_ASSETS_DIR;

// WriteMarkdown looks for this exact text in an existing FILE and keeps everything from it
// onwards. If the wording changes, the marker in files written earlier is no longer found, and
// their notes are replaced by an empty Notes section.
constexpr const char* kNotesMarker = "<!-- notes: text from here on is kept by scripts/bench -->";

// Goals on the reference machine (the lead's issue).
constexpr double kFrameGoalUs = 5;
constexpr double kLoadGoalMs = 5;
constexpr double kStartGoalMs = 50;
// Compared with the highest max RSS of all the `freeride run` children, not with a median. The
// kernel's kilobytes are divided by 1024 first, so 65,536 KB is exactly 64 MB and still meets the
// goal.
constexpr double kPeakMemoryGoalMb = 64;
// The one goal here that is a lower bound: Markdown tests it with >=, the others with <=. At 3000,
// a session of 300 game seconds has to finish within 100 ms of wall time.
constexpr double kSimRateGoal = 3000;
constexpr double kSimulateGoalS = 60;       // 1,000 ten-minute sessions on 2 threads
constexpr double kDrivingStepGoalUs = 60;   // a fixed step of GamePlay with one car driven
constexpr double kDrivingFrameGoalUs = 80;  // a whole headless frame meanwhile
// Quick runs play a tenth of this and MeasureSimulate scales the time back up to this number, so
// the goal is always judged for the full count.
constexpr int kSimulateGoalSessions = 1000;
constexpr int kSimulateJobs = 2;
// Applied to each merge row on its own, so the run of a million sessions is held to the same limit
// as the run of a hundred thousand.
constexpr double kMergeGoalS = 10;  // `freeride simulate-merge` of 1,000 shard files
// Also the stride between the session numbers within one shard in MeasureMerge. The prose in
// Markdown spells the number out as 1,000, so a change here needs one there too.
constexpr int kMergeShards = 1000;

// Ends the whole program, for conditions that leave no table worth writing. A measurement that can
// fail on its own returns a reason in its result instead, and Markdown prints that section as not
// measured.
[[noreturn]] void Fail(const std::string& what) {
  fmt::print(stderr, "freeride_bench: {}\n", what);
  std::exit(1);
}

// Microseconds, with fractions, on the steady clock, so a change of the system's time does not
// disturb a measurement. Callers divide by 1000 for milliseconds and by 1e6 for seconds.
double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The figures are in whatever unit the samples had; the field or variable that holds a Stats
// carries the unit in its name. With n at 0 there were no samples, and every figure is 0.
struct Stats {
  size_t n = 0;
  double min = 0, median = 0, p90 = 0, p99 = 0, max = 0, mean = 0;
};

// Takes the samples by value because it sorts them; callers that are done with theirs move them
// in. The early return keeps an empty vector away from front(), the index arithmetic and the
// division by the count.
Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  // Nearest-rank percentile: the result is always a real sample, never an average of two. Of 4
  // samples the median is at ceil(2) - 1 = 1, the second smallest; of 20 samples p99 is at
  // ceil(19.8) - 1 = 19, the maximum. As q is above 0 and v is not empty, ceil gives at least 1
  // and the subtraction cannot wrap; min() guards the upper end.
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(std::ceil(q * v.size())) - 1)]; };
  s.n = v.size();
  s.min = v.front();
  s.median = at(0.5);
  s.p90 = at(0.9);
  s.p99 = at(0.99);
  s.max = v.back();
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / v.size();
  return s;
}

// Owns a new, uniquely named directory for as long as the object lives, and removes it with
// everything in it at the end of the scope.
class TempDir {
 public:
  explicit TempDir(const char* stem) {
    // mkdtemp replaces the six X's inside the buffer it is given, so the pattern has to be a
    // string of our own, and the real path is known only after the call.
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) Fail("cannot create a temporary directory");
    path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error_code does not report a failed removal by throwing. An exception
    // leaving a destructor would terminate the program over a leftover directory.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Two copies would both own the directory, and the first to go would delete it under the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the whole file through the stream buffer. An empty file gives an empty string; only a file
// that cannot be opened ends the program.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---------------------------------------------------------------------------------------------------
// The gameplay scene as a player reaches it: the splash (which makes the persistent managers), the menu,
// Play, then the physics left to come to rest. Full-screen ads that open on the way are closed at once,
// as a player who skips them would.

class Gameplay {
 public:
  // Leaves the session in a settled GamePlay scene, ready to be measured. The order is fixed: Play
  // can be tapped only once the menu is up, an ad that the tap opens is closed before another
  // frame runs, and Settle comes last because its clock counts game seconds spent in GamePlay.
  Gameplay() : dir_("freeride-bench-data"), session_(Options(dir_.path())) {
    session_.Boot();
    StepUntil("Menu");
    Run("tap PlayButton\n");
    CloseAds();
    StepUntil("GamePlay");
    Settle();
  }

  World& world() { return session_.world(); }
  Session& session() { return session_; }

  // Executes the script line by line. A line that throws ends the program with that line's text,
  // as later lines and the measurements build on the state it should have left. MeasureDriving
  // also uses this for its driving commands.
  void Run(std::string_view script) {
    for (const ScriptLine& line : ParseScript(script)) {
      try {
        session_.Execute(line);
      } catch (const std::exception& e) {
        Fail(fmt::format("setting up the gameplay scene: '{}': {}", line.text, e.what()));
      }
    }
  }

  // Closes whatever full-screen ad the last frame opened; an ad's close may open the next one.
  void CloseAds() {
    // The limit of ten stops a chain of ads that reopen each other from hanging the benchmark;
    // anything still open is dealt with on the next call. Each close is counted, so two ads in a
    // row add 2 to adsClosed.
    for (int guard = 0; guard < 10 && AdDisplay::Instance()->IsOpen(); ++guard) {
      AdDisplay::Instance()->Finish(AdOutcome::Closed);
      ++adsClosed;
    }
  }

  // One frame followed by closing its ads. The timed loops call World::Step() directly and
  // CloseAds() after the clock is read, so that closing an ad is not part of a sample.
  void Step() {
    world().Step();
    CloseAds();
  }

  // Kinematic and sleeping bodies count as resting without a look at their speed. Any other body
  // must be slow both in translation and in rotation: one that spins on the spot at 1 rad/s still
  // makes this false. With no bodies at all the scene is at rest.
  bool AtRest() {
    for (Rigidbody* body : world().FindObjectsOfType<Rigidbody>()) {
      if (body->isKinematic || body->IsSleeping()) continue;
      if (body->velocity().magnitude() > 0.01f || body->angularVelocity().magnitude() > 0.01f) return false;
    }
    return true;
  }

  int bodies() { return static_cast<int>(world().FindObjectsOfType<Rigidbody>().size()); }

  double restSeconds = -1;  // game seconds in GamePlay until every body rested; -1: never within a minute
  int adsClosed = 0;

 private:
  // Static, because it runs in the constructor's initialiser list before session_ exists. It reads
  // g_assets at that moment, so --assets must be applied before a Gameplay is made.
  static SessionOptions Options(const fs::path& dir) {
    SessionOptions o;
    o.dataDir = dir;
    o.assetsDir = g_assets;
    return o;
  }

  void StepUntil(const std::string& scene) {
    // At most 1800 frames, which is 30 s at 60 frames a second. The name is tested before each
    // step, so a scene that is already active costs no frame; the test after the loop tells
    // arriving from running out of frames.
    for (int frame = 0; frame < 60 * 30 && world().activeSceneName() != scene; ++frame) Step();
    if (world().activeSceneName() != scene)
      Fail(fmt::format("setting up the gameplay scene: still in '{}' after 30 s, waiting for '{}'",
                       world().activeSceneName(), scene));
  }

  // Steps until the bodies rest, for 3600 frames at most. If they never do, restSeconds keeps its
  // -1, the measurements go ahead all the same, and the report says that rest was not reached.
  void Settle() {
    double start = world().time().time;
    for (int frame = 0; frame < 60 * 60; ++frame) {
      Step();
      // AtRest goes through the rigidbodies, so it is asked on every 30th frame only: frames 29,
      // 59, 89 and so on. The rest time is therefore known to about half a second.
      if (frame % 30 == 29 && AtRest()) {
        restSeconds = world().time().time - start;
        break;
      }
    }
    for (int frame = 0; frame < 60; ++frame) Step();  // one more second, for anything that reacts late
  }

  // Must stay declared before session_. Members are built in this order and destroyed in reverse,
  // so the data directory exists before the session opens it and is removed only after the session
  // has ended.
  TempDir dir_;
  Session session_;
};

// What is alive in the frame: objects, components, and which of them are the game's own (every type the
// platform modules do not register).
struct SceneCensus {
  // Objects awaiting destruction are left out altogether. The component counts cover only active
  // and enabled components on active objects, and gameComponents is a subset of components.
  int objects = 0, activeObjects = 0, components = 0, gameComponents = 0;
  std::map<std::string, int> gameTypes;  // live game component types and their counts
};

// Tells the game's components from the platform's by exclusion. A second registry is filled by the
// platform modules alone; a type that is missing there but known to the world's own registry
// belongs to the game. A new platform module has to be registered here too, or its components are
// counted as the game's.
SceneCensus Census(World& world) {
  ComponentRegistry platform;
  RegisterUiComponents(platform);
  RegisterTweenComponents(platform);
  RegisterAudioComponents(platform);
  RegisterPhysicsComponents(platform);
  RegisterSceneComponents(platform);
  RegisterVehiclePackageComponents(platform);
  RegisterCharacterPackageComponents(platform);
  SceneCensus c;
  for (GameObject* obj : world.objects()) {
    if (!obj || obj->destroyRequested()) continue;
    ++c.objects;
    if (!obj->activeInHierarchy()) continue;
    ++c.activeObjects;
    for (auto& comp : obj->components()) {
      if (!comp->isActiveAndEnabled()) continue;
      ++c.components;
      // typeid of the dereferenced component gives its concrete class, which is what the
      // registries are searched by, rather than the base class it is held as.
      std::type_index type(typeid(*comp));
      if (platform.Find(type)) continue;
      const ComponentType* registered = world.registry().Find(type);
      if (!registered) continue;  // Transform and friends: the engine's own
      ++c.gameComponents;
      ++c.gameTypes[registered->name];
    }
  }
  return c;
}

// Kept out of line so that callgrind can collect exactly these frames (--toggle-collect).
__attribute__((noinline)) void MeasuredFrames(Gameplay& game, int frames) {
  // RunCallgrind selects this function by the pattern *MeasuredFrames*, so a new name has to be
  // changed there as well. The collected instructions include CloseAds, which the timed frames of
  // MeasureFrames leave out.
  for (int i = 0; i < frames; ++i) game.Step();
}

// Out of line for the same reason as MeasuredFrames, and found by the pattern *MeasuredLoads*. It
// loads GamePlay over GamePlay, with no menu and no frames between, so each collected load also
// tears a gameplay scene down; MeasureLoads tears down the menu instead.
__attribute__((noinline)) void MeasuredLoads(Gameplay& game, int loads) {
  for (int i = 0; i < loads; ++i) game.world().LoadSceneNow("GamePlay");
}

struct FrameResult {
  Stats us;
  int pausedFrames = 0;  // frames run in the background or at time scale 0 (a prompt): not sampled
  double restSeconds = -1;
  int bodies = 0;
  int adsClosed = 0;
  SceneCensus census;
};

// Takes the census and the body count before the first sample, so they describe the scene as it
// was settled and not what the sampled frames made of it. Paused frames still run, but they are
// only counted: 6000 frames with 10 of them paused give 5990 samples.
FrameResult MeasureFrames(Gameplay& game, int frames) {
  FrameResult r;
  r.restSeconds = game.restSeconds;
  r.bodies = game.bodies();
  r.census = Census(game.world());
  // The counter has been running since the session was set up, so only the difference belongs to
  // the sampled frames.
  int closedBefore = game.adsClosed;
  std::vector<double> us;
  // Reserving up front keeps the vector from reallocating and copying its samples in the middle of
  // the run.
  us.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    // A frame of play: in the foreground and not stopped by a prompt that sets the time scale to 0.
    bool playing = !game.world().background() && game.world().time().timeScale > 0;
    // Whether the frame counts was decided just before this, by the state it starts in. A frame
    // that itself brings up a prompt is still a sample; the ones after it are not.
    auto start = Clock::now();
    game.world().Step();
    double t = Since(start);
    if (playing) {
      us.push_back(t);
    } else {
      ++r.pausedFrames;
    }
    game.CloseAds();
  }
  r.adsClosed = game.adsClosed - closedBefore;
  r.us = Summarise(std::move(us));
  return r;
}

struct LoadResult {
  Stats loadMs, firstFrameMs;
};

// Menu -> GamePlay, as Play does it: the menu goes, the gameplay scene is read, built and woken
// (LoadSceneNow); its components start in the frame after, timed on its own.
LoadResult MeasureLoads(Gameplay& game, int loads) {
  std::vector<double> load, first;
  World& world = game.world();
  // Three extra rounds are run and thrown away: 100 loads mean 103 rounds and 100 samples.
  for (int i = 0; i < loads + 3; ++i) {
    world.LoadSceneNow("Menu");
    // These frames let the menu's components start, so that the timed load replaces a running menu
    // as it would for a player. They lie outside both timed intervals.
    for (int f = 0; f < 3; ++f) game.Step();
    auto start = Clock::now();
    world.LoadSceneNow("GamePlay");
    double l = Since(start) / 1000;
    start = Clock::now();
    // World::Step() and not game.Step(), so that closing an ad falls after the clock has been
    // read.
    world.Step();
    double f = Since(start) / 1000;
    game.CloseAds();
    if (i >= 3) {  // the first loads warm the allocator and the file cache
      load.push_back(l);
      first.push_back(f);
    }
  }
  // A load that ended somewhere else would have produced times of the wrong scene, so the figures
  // are not used in that case.
  if (world.activeSceneName() != "GamePlay") Fail("the GamePlay scene did not stay loaded");
  return {Summarise(std::move(load)), Summarise(std::move(first))};
}

// The player drives Car0 round a circle in the map's open area while every other body rests (from the
// garage, the circle ran into its walls and the chain prop). A frame of exactly one
// fixed step (0.02 s) stands for the physics step: the car's wheel casts and forces, every other
// FixedUpdate and the physics system's step, plus the frame's own work (the frame tick above). Then the
// whole frame at 60 Hz, as a player's.
struct DrivingResult {
  // A non-empty error means that nothing was sampled, and Markdown then prints the reason instead
  // of the figures.
  Stats stepUs, frameUs;
  float kmh = 0;
  int awake = 0, bodies = 0;  // rigidbodies not asleep at the end, of all
  std::string error;
};

// Sets up the drive with script commands, gives the car time to settle and gain speed, then
// samples the same drive twice with different step lengths. It moves Car0 and the player and does
// not put them back, which is why main runs it last on this Gameplay.
DrivingResult MeasureDriving(Gameplay& game, int frames) {
  DrivingResult r;
  World& world = game.world();
  // The car is looked up by name, and a scene without it, or with a Car0 that has no Vehicle,
  // yields an error rather than a null dereference further down.
  GameObject* carObject = world.Find("Car0");
  Vehicle* car = carObject ? carObject->GetComponent<Vehicle>() : nullptr;
  if (!car) {
    r.error = "no Car0 with a Vehicle in GamePlay";
    return r;
  }
  // The player is put 3 units from the car here, before the later command that makes him enter it.
  game.Run("move Car0 135 0 110\nmove Player 132 0 110\n");
  for (int i = 0; i < 60; ++i) game.Step();  // down on its wheels
  game.Run(
      "call Player PlayerCharacter.EnterVehicle\ncall Car0 Vehicle.SetThrottle 0.5\n"
      "call Car0 Vehicle.SetSteer 0.3\n");
  // 180 frames are three seconds at 60 Hz, so the sample starts with the car already moving
  // instead of with its start from standstill.
  for (int i = 0; i < 180; ++i) game.Step();  // under way
  // Keeps the rules of MeasureFrames: only World::Step is timed, paused frames are dropped, and
  // ads are closed between frames. The number of samples can thus be lower than `frames`.
  auto sample = [&](double dt) {
    std::vector<double> us;
    for (int i = 0; i < frames; ++i) {
      bool playing = !world.background() && world.time().timeScale > 0;
      auto start = Clock::now();
      world.Step(dt);
      double t = Since(start);
      if (playing) us.push_back(t);
      game.CloseAds();
    }
    return Summarise(std::move(us));
  };
  r.stepUs = sample(0.02);
  // A frame of 1/60 s is shorter than the 0.02 s physics step: six frames cover 0.1 s, which is
  // five steps. Some frames therefore run no physics step, and this median is of a mix, unlike the
  // one above.
  r.frameUs = sample(1.0 / 60);
  // Metres per second to km/h: 10 becomes 36. The absolute value keeps a car that rolls backwards
  // from showing a negative speed.
  r.kmh = std::abs(car->speed()) * 3.6f;
  for (Rigidbody* body : world.FindObjectsOfType<Rigidbody>()) {
    ++r.bodies;
    if (!body->isKinematic && !body->IsSleeping()) ++r.awake;
  }
  // Lets go of the controls and takes the player out, so that anything run on this Gameplay
  // afterwards does not start with a car under throttle.
  game.Run(
      "call Car0 Vehicle.SetThrottle 0\ncall Car0 Vehicle.SetSteer 0\ncall Player "
      "PlayerCharacter.ExitVehicle\n");
  return r;
}

struct CheckMemoryResult {
  bool available = false;
  std::string why;
  Stats us;  // per call
};

// Takes no Gameplay argument but needs one alive: it works on the instance that the running
// session created. Without an instance, or when a call throws, it returns the reason and the rest
// of the table is still measured.
CheckMemoryResult MeasureCheckMemory() {
  CheckMemoryResult r;
  CheckMemoryState* front = CheckMemoryState::Instance();
  if (!front) {
    r.why = "no CheckMemoryState instance in the gameplay scene";
    return r;
  }
  // Each sample is the mean of 100 calls, so that reading the clock weighs little against the
  // work. The percentiles are thus of batches: one call that takes 100 us longer raises its batch
  // by just 1 us.
  constexpr int kBatch = 100;
  std::vector<double> us;
  try {
    // The first 20 batches warm up and are dropped, which leaves 300 samples from 32,000 calls.
    for (int i = 0; i < 20 + 300; ++i) {
      auto start = Clock::now();
      for (int k = 0; k < kBatch; ++k) {
        front->CheckMemory();
        // Makes the compiler treat the result as used, so the calls cannot be dropped as having no
        // effect.
        benchmark::DoNotOptimize(front->_memorystate);
      }
      double t = Since(start) / kBatch;
      if (i >= 20) us.push_back(t);
    }
  } catch (const std::exception& e) {
    r.why = std::string("CheckMemory threw: ") + e.what();
    return r;
  }
  r.available = true;
  r.us = Summarise(std::move(us));
  return r;
}

// ---------------------------------------------------------------------------------------------------
// Child processes: the host's start-up, the demo session as a process, and callgrind runs of ourselves.

struct ProcessRun {
  // Also stays at -1 when the program could not be started at all; the output then holds the
  // reason.
  int status = -1;       // exit status, or -1 when it did not exit normally
  double markerUs = -1;  // exec to the first output line containing the marker; -1 when never seen
  double wallUs = 0;     // exec to exit
  // From wait4, which on Linux reports kilobytes. It is this child's own peak, whatever other
  // children used.
  long maxRssKb = 0;
  std::string output;  // standard error (and standard output when captured)
};

// Runs `args` (the program found on PATH), with `extraEnv` ("NAME=value") over this process's environment.
ProcessRun Spawn(const std::vector<std::string>& args, const std::string& marker = {},
                 bool captureStdout = false, const std::vector<std::string>& extraEnv = {}) {
  int pipeFd[2];
  // Close-on-exec applies to both original ends, so the child keeps only the copies made by dup2,
  // which do not inherit the flag. A stray write end left open in some process would keep the read
  // loop below from ever seeing the end of the output.
  if (pipe2(pipeFd, O_CLOEXEC) != 0) Fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard error goes into the pipe in every case, standard output only on request. A marker is
  // thus found on standard output only with captureStdout; MeasureStart does not set it and relies
  // on the line arriving on standard error.
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
  if (captureStdout) {
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The names are compared up to and including the '=', so TMPDIR=/dev/shm replaces TMPDIR but
    // leaves a variable such as TMPDIR2 alone. An inherited entry is dropped here and the new
    // value added below, so the child never sees two values for one name.
    for (auto& x : extraEnv) replaced |= entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
    if (!replaced) envStrings.push_back(entry);
  }
  for (auto& x : extraEnv) envStrings.push_back(x);
  // The pointers are collected only once envStrings is complete. A later push_back could
  // reallocate the vector and leave them pointing at strings that have moved.
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  ProcessRun r;
  pid_t pid = 0;
  // The clock starts before the spawn, so creating the process, exec and the dynamic loader all
  // count towards markerUs and wallUs.
  auto start = Clock::now();
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its own write end. While it is open, read() would wait for more
  // output even after the child has exited.
  close(pipeFd[1]);
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    close(pipeFd[0]);
    r.output = fmt::format("cannot start {}: {}", args[0], strerror(rc));
    return r;
  }
  char buf[4096];
  while (true) {
    ssize_t n = read(pipeFd[0], buf, sizeof buf);
    // A signal that interrupts the read is not the end of the output. A return of 0 is: it comes
    // when every copy of the write end has been closed.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.output.append(buf, size_t(n));
    // The search covers all output so far and not just this chunk, because a read may end in the
    // middle of the marker: "Ran 1 fr" and then "ames" still matches at the second read. Once
    // found, the time is not touched again.
    if (r.markerUs < 0 && !marker.empty() && r.output.find(marker) != std::string::npos)
      r.markerUs = Since(start);
  }
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  // Waits for this one child and collects its resource usage in the same call. getrusage with
  // RUSAGE_CHILDREN would give the largest peak among all children waited for so far, which would
  // mix the runs.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.wallUs = Since(start);
  r.maxRssKb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct StartResult {
  Stats firstFrameMs, exitMs;
  std::string error;
};

// Every launch uses the same data directory. The two discarded runs at the start therefore also
// create its contents, and the counted ones find an existing directory, as a returning player's
// launch does.
StartResult MeasureStart(const fs::path& host, int runs) {
  StartResult r;
  TempDir data("freeride-bench-start");
  std::vector<double> first, exit;
  for (int i = 0; i < runs + 2; ++i) {
    ProcessRun p =
        Spawn({host.string(), "scene", "Splash", "--frames", "1", "--data-dir", data.path().string()},
              "Ran 1 frames");
    // A run that exits with 0 but never printed the marker has no first-frame time, so it counts
    // as a failure as well.
    if (p.status != 0 || p.markerUs < 0) {
      r.error = fmt::format("`freeride scene Splash --frames 1` failed (status {}): {}", p.status, p.output);
      return r;
    }
    if (i >= 2) {  // the first runs load the binary and its libraries into the page cache
      first.push_back(p.markerUs / 1000);
      exit.push_back(p.wallUs / 1000);
    }
  }
  r.firstFrameMs = Summarise(std::move(first));
  r.exitMs = Summarise(std::move(exit));
  return r;
}

// `freeride simulate` of the shipped configuration, as a product owner runs it: sessions of at most ten
// minutes on two threads. Quick runs play a tenth of the sessions and scale the time up.
struct SimulateResult {
  int sessions = 0;
  double wallS = 0;
  double projectedS = 0;  // for kSimulateGoalSessions
  std::string error;
};

// Runs the simulator once. The fixed seed makes every run play the same sessions, so that times
// can be compared between builds.
SimulateResult MeasureSimulate(const fs::path& host, int sessions) {
  SimulateResult r;
  r.sessions = sessions;
  ProcessRun p = Spawn({host.string(), "simulate", "--config", (g_assets / "remote-config.json").string(),
                        "--sessions", std::to_string(sessions), "--minutes", "10", "--jobs",
                        std::to_string(kSimulateJobs), "--seed", "1", "--assets", g_assets.string()});
  if (p.status != 0) {
    r.error = fmt::format("`freeride simulate` failed (status {}): {}", p.status, p.output);
    return r;
  }
  r.wallS = p.wallUs / 1e6;
  // Assumes that the time grows in proportion to the sessions: 100 sessions in 5 s project to 50 s
  // for 1,000. At the full count the projection equals the measured time.
  r.projectedS = r.wallS * kSimulateGoalSessions / sessions;
  return r;
}

// `freeride simulate-merge` of the 1,000 shard files of a run of `sessionsPerShard` thousand sessions. The
// files are cut from one shard of real ten-minute sessions of the shipped configuration, each session's
// figures used again under new numbers: a merge's cost is in the number and size of the sessions, not
// in what they hold.
struct MergeResult {
  int sessions = 0;
  double wallS = 0;
  long maxRssKb = 0;
  double megabytes = 0;  // of the shard files
  std::string error;
};

// Works in three stages: play one real shard, write the thousand shard files derived from it, then
// time the merge. Only the last stage is timed. A failure at either child process removes the
// directory before returning.
MergeResult MeasureMerge(const fs::path& host, int sessionsPerShard) {
  MergeResult r;
  char pattern[] = "/tmp/freeride-merge-bench-XXXXXX";
  if (!mkdtemp(pattern)) Fail("mkdtemp");
  fs::path dir = pattern, base = dir / "played.json";
  ProcessRun played =
      Spawn({host.string(), "simulate", "--config", (g_assets / "remote-config.json").string(), "--sessions",
             "200", "--minutes", "10", "--jobs", "4", "--seed", "1", "--assets", g_assets.string(), "--shard",
             "0/1", "--json", base.string()});
  if (played.status != 0) {
    r.error =
        fmt::format("`freeride simulate --shard 0/1` failed (status {}): {}", played.status, played.output);
    fs::remove_all(dir);
    return r;
  }
  nlohmann::json shard = nlohmann::json::parse(ReadFile(base));
  // A shard file holds its sessions as a list of lists, and the played one has a single inner list
  // that matters here. The same nesting is rebuilt below when each new shard is written.
  nlohmann::json sessions = shard["sessions"][0];
  r.sessions = kMergeShards * sessionsPerShard;
  // The header of every derived file has to state the size of the whole run, 100,000 sessions for
  // 100 a shard, and not the 200 that were really played.
  shard["run"]["sessions"] = r.sessions;
  std::vector<std::string> args{host.string(), "simulate-merge"};
  for (int k = 0; k < kMergeShards; ++k) {
    nlohmann::json list = nlohmann::json::array();
    for (int j = 0; j < sessionsPerShard; ++j) {
      // Shard k gets the numbers that leave k when divided by the shard count: shard 3 holds 3,
      // 1003, 2003 and so on. Together the shards cover 0 to r.sessions - 1 with each number used
      // once.
      int index = k + j * kMergeShards;
      // A copy of a played session, chosen by wrapping round the list: with 200 sessions, number
      // 1203 takes the figures of session 3. Because it is a copy, the new index does not touch
      // the source.
      nlohmann::json one = sessions[static_cast<size_t>(index) % sessions.size()];
      one["index"] = index;
      list.push_back(std::move(one));
    }
    shard["shard"] = {{"index", k}, {"count", kMergeShards}};
    shard["sessions"] = nlohmann::json::array({std::move(list)});
    fs::path file = dir / fmt::format("shard-{:04}.json", k);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file_size call that follows relies on that to see the full length.
    std::ofstream(file) << shard.dump();
    r.megabytes += static_cast<double>(fs::file_size(file)) / 1e6;
    args.push_back(file.string());
  }
  ProcessRun merge = Spawn(args);
  // Does not return early, so that the directory is removed below in this case too. The times are
  // filled in even so, but Markdown looks at the error first.
  if (merge.status != 0)
    r.error = fmt::format("`freeride simulate-merge` failed (status {}): {}", merge.status, merge.output);
  r.wallS = merge.wallUs / 1e6;
  r.maxRssKb = merge.maxRssKb;
  fs::remove_all(dir);
  return r;
}

// The demo session with its data directory in one place: on disk (the temporary directory, as
// `freeride run` makes it) or on tmpfs, where the preference store's fsyncs cost nothing.
struct DemoPlace {
  std::string name;
  fs::path base;         // parent of the data directories
  Stats inProcessMs;     // Session boot to the last line and the session's end
  Stats inProcessCpuMs;  // CPU time of this process (every thread) meanwhile
  Stats processMs;       // `freeride run`, exec to exit
  // Taken over all process runs, the two warm-up runs included, unlike the timings above.
  long peakRssKb = 0, medianRssKb = 0;
};

struct DemoResult {
  double simulatedSeconds = 0;
  std::vector<DemoPlace> places;  // disk first, then tmpfs when there is one
  std::string error;
};

// User and system time of the whole process added up: 1 s and 500,000 us make 1500 ms. With
// several threads it can grow faster than wall time; while the process waits for the disk it
// hardly grows at all.
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Measures the script in two separate passes, first with a Session inside this process and then
// through `freeride run`. Both passes visit every place in each round. Any failing line or run
// ends the measurement with an error, and the whole demo section is then reported as not measured.
DemoResult MeasureDemo(const fs::path& host, const fs::path& script, int runs) {
  DemoResult r;
  // Parsed once, outside the timed part, so the in-process figures do not include reading the
  // script.
  std::vector<ScriptLine> lines = ParseScript(ReadFile(script));
  auto place = [](std::string name, fs::path base) {
    DemoPlace p;
    p.name = std::move(name);
    p.base = std::move(base);
    return p;
  };
  r.places.push_back(place("disk", fs::temp_directory_path()));
  // The order has a meaning: Markdown judges the simulation rate on the last place in the list, so
  // tmpfs wins when it is there and the disk stands in when it is not.
  if (fs::is_directory("/dev/shm") && prefs_bench::OnTmpfs("/dev/shm"))
    r.places.push_back(place("tmpfs", "/dev/shm"));
  // The places take turns, so that a busy spell of the machine falls on both alike.
  size_t n = r.places.size();
  std::vector<std::vector<double>> in(n), cpu(n), proc(n);
  std::vector<std::vector<long>> rss(n);
  for (int i = 0; i < runs + 2; ++i) {
    for (size_t k = 0; k < n; ++k) {
      const DemoPlace& place = r.places[k];
      std::string pattern = (place.base / "freeride-bench-demo-XXXXXX").string();
      // Every run gets a fresh, empty data directory, so no run starts from what an earlier one
      // saved. It is made before the clocks start and removed after they are read.
      if (!mkdtemp(pattern.data())) Fail("cannot create a data directory in " + place.base.string());
      double simulated = 0;
      double cpuStart = CpuMs();
      auto start = Clock::now();
      {
        // The session lives in a block of its own so that its destructor runs before the clocks
        // are read. What it does on closing is part of the figure, and it is finished with the
        // directory before that is deleted.
        SessionOptions o;
        o.dataDir = pattern;
        o.assetsDir = g_assets;
        Session session(std::move(o));
        session.Boot();
        for (const ScriptLine& line : lines) {
          double before = session.world().time().realtime;
          try {
            session.Execute(line);
          } catch (const std::exception& e) {
            r.error =
                fmt::format("{}:{}: {}: {}", script.filename().string(), line.number, line.text, e.what());
            fs::remove_all(pattern);
            return r;
          }
          // A restart begins the world's clock anew, so the time reached just before it has to be
          // carried over. A restart at 40 s followed by 25 s more gives 65 simulated seconds.
          if (line.tokens[0] == "restart") simulated += before;
        }
        simulated += session.world().time().realtime;
      }
      double ms = Since(start) / 1000;
      double cpuMs = CpuMs() - cpuStart;
      fs::remove_all(pattern);
      if (i >= 2) {
        in[k].push_back(ms);
        cpu[k].push_back(cpuMs);
      }
      // The script is the same for each run and place, so the value of the last one is kept for
      // all of them.
      r.simulatedSeconds = simulated;
    }
  }
  for (int i = 0; i < runs + 2; ++i) {
    for (size_t k = 0; k < n; ++k) {
      // TMPDIR decides where the child makes its temporary data directory, which is how the same
      // command is run once on disk and once on tmpfs.
      ProcessRun p = Spawn(
          {host.string(), "run", script.string(), "--trail", "/dev/null", "--assets", g_assets.string()}, {},
          false, {"TMPDIR=" + r.places[k].base.string()});
      if (p.status != 0) {
        r.error =
            fmt::format("`freeride run {}` failed (status {}): {}", script.string(), p.status, p.output);
        return r;
      }
      // Memory is recorded from the warm-up runs as well, since a cold file cache distorts times
      // but not the peak that is wanted. Markdown adds 2 to the number of timed runs when it
      // states how many this covers.
      rss[k].push_back(p.maxRssKb);
      if (i >= 2) proc[k].push_back(p.wallUs / 1000);
    }
  }
  for (size_t k = 0; k < n; ++k) {
    DemoPlace& place = r.places[k];
    place.inProcessMs = Summarise(std::move(in[k]));
    place.inProcessCpuMs = Summarise(std::move(cpu[k]));
    place.processMs = Summarise(std::move(proc[k]));
    std::sort(rss[k].begin(), rss[k].end());
    // The values have just been sorted, so the last is the peak. For 22 runs the median below is
    // element 11, the upper of the middle two.
    place.peakRssKb = rss[k].back();
    place.medianRssKb = rss[k][rss[k].size() / 2];
  }
  return r;
}

// ---------------------------------------------------------------------------------------------------
// Callgrind: instruction counts are exact and repeatable where wall time is noisy. A run of ourselves
// under callgrind collects only inside MeasuredFrames (or MeasuredLoads); the profile is split into the
// game's own code and everything else by the source file of each function.

enum class CodeClass { Game, EngineCore, Platform, Other };

// Sorts a function or source line by the path of its file. The prefix has to end in a slash, as
// the rest of the path is compared without one.
struct Classifier {
  std::string src;  // "<repo>/src/"
  // The engine is tested before the platform because its folder lies inside platform/. Whatever
  // else is under src/ counts as the game's, so a new top-level folder becomes game code unless it
  // is added here. Paths outside src/, and names that are no path at all, are Other.
  CodeClass Of(const std::string& file) const {
    if (file.rfind(src, 0) != 0) return CodeClass::Other;
    std::string rest = file.substr(src.size());
    if (rest.rfind("platform/engine/", 0) == 0) return CodeClass::EngineCore;
    if (rest.rfind("platform/", 0) == 0 || rest.rfind("app/", 0) == 0) return CodeClass::Platform;
    return CodeClass::Game;
  }
};

// Costs are sums over the whole run; PerUnit divides them by the number of frames or loads.
// gameInclusive and gameSelf answer different questions: the first includes the library code that
// the game calls, the second does not.
struct Profile {
  long long total = 0;          // Ir collected
  long long gameInclusive = 0;  // entered from outside the game, with everything the game called
  long long gameSelf = 0;       // instructions on the game's own source lines (inlined code included)
  std::vector<std::pair<std::string, long long>> gameEntries;   // callee -> inclusive
  std::vector<std::pair<std::string, long long>> frameEntries;  // what the engine's frame loop calls
  std::vector<std::pair<std::string, long long>> hotSelf;       // functions by self cost
  // Stays false when no function could be matched to a file under src/. The split into game and
  // engine would then be meaningless, and RunCallgrind rejects the profile.
  bool hasSourceFiles = false;
};

// Reads a callgrind output file (format version 1, name compression on, one event: Ir).
Profile ParseCallgrind(const fs::path& file, const Classifier& cls) {
  // Works in two stages. The first reads the lines one by one, adding up self costs per function
  // and noting an edge for each call; the second uses the edges to find where control passes from
  // the engine into the game. The second cannot start earlier, as a function's file may become
  // known only after it has been called.
  std::ifstream in(file);
  if (!in) Fail("cannot read " + file.string());
  std::unordered_map<std::string, std::string> files, fns;  // compressed id -> name
  auto name = [](std::unordered_map<std::string, std::string>& table,
                 const std::string& value) -> std::string {
    // "(id) name" defines, "(id)" refers, a plain name is itself
    if (value.empty() || value[0] != '(') return value;
    size_t close = value.find(')');
    std::string id = value.substr(0, close + 1);
    // For "(5) main" the parenthesis is at 2, so the name begins at 4, past the blank. A later
    // "(5)" alone then finds "main" in the table. Files and functions are numbered separately,
    // hence the two tables.
    if (close + 1 < value.size()) table[id] = value.substr(close + 2);
    return table[id];
  };
  struct Fn {
    std::string file;
    long long self = 0;
  };
  std::map<std::string, Fn> functions;
  struct Edge {
    std::string caller, callee, calleeFile;
    long long cost;
  };
  std::vector<Edge> edges;
  // The reader's position in the file: fl is the file of the current function fn, fi the file of
  // inlined lines when it differs from fl, and cfn and cfl describe the callee of a call whose
  // cost line is still to come.
  std::string fl, fi, fn, cfn, cfl;
  bool callLine = false;
  Profile p;
  std::string line;
  auto cost = [](const std::string& l) -> long long {
    // The first column is a line number, which may be relative ("+3") or repeated ("*"), so it is
    // read as text and dropped; the second is the cost. "+3 12" gives 12.
    std::istringstream s(l);
    std::string pos;
    long long c = 0;
    s >> pos >> c;
    return c;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    char c0 = line[0];
    if ((c0 >= '0' && c0 <= '9') || c0 == '+' || c0 == '-' || c0 == '*') {
      long long c = cost(line);
      // The cost line right after a calls= line is the inclusive cost of that call. It goes to the
      // edge and not to the caller's self cost, since the callee's instructions are listed under
      // the callee and would be counted twice.
      if (callLine) {
        edges.push_back({fn, cfn, cfl, c});
        callLine = false;
        cfl.clear();
      } else {
        functions[fn].self += c;
        // Goes by the file the line came from and not by the function it ended up in. A game
        // header inlined into an engine function counts, and a library header inlined into a game
        // function does not.
        if (cls.Of(fi.empty() ? fl : fi) == CodeClass::Game) p.gameSelf += c;
      }
      continue;
    }
    auto eq = line.find('=');
    // Header lines such as "events: Ir" have no '=' and are skipped; keys that are not known below
    // have no effect either.
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "fl") {
      fl = name(files, value);
      fi.clear();
    } else if (key == "fi" || key == "fe") {
      fi = name(files, value);
      // A change back to the function's own file clears fi, so that an empty fi means the code is
      // not inlined from elsewhere.
      if (fi == fl) fi.clear();
    } else if (key == "fn") {
      fn = name(fns, value);
      fi.clear();
      // Keeps the first file seen for a function, which is where its own record began.
      if (functions[fn].file.empty()) functions[fn].file = fl;
    } else if (key == "cfn") {
      cfn = name(fns, value);
    } else if (key == "cfi" || key == "cfl") {
      cfl = name(files, value);
    } else if (key == "calls") {
      callLine = true;
      if (cfl.empty()) cfl = fl;  // a callee without a file of its own is in the caller's
    }
  }
  auto fileOf = [&](const std::string& f, const std::string& fallback) {
    auto it = functions.find(f);
    return it != functions.end() && !it->second.file.empty() ? it->second.file : fallback;
  };
  for (auto& [f, info] : functions) {
    p.total += info.self;
    if (cls.Of(info.file) != CodeClass::Other) p.hasSourceFiles = true;
  }
  // The file recorded with the callee's own costs is preferred to the one named at the call, which
  // stays as the fallback for functions that have no record.
  for (auto& e : edges) e.calleeFile = fileOf(e.callee, e.calleeFile);

  // Everything the game's code reaches: a call into the game from there is already inside a game call.
  std::map<std::string, std::vector<const Edge*>> out;
  // The graph holds pointers into edges, so nothing may be added to that vector from here on.
  for (auto& e : edges) out[e.caller].push_back(&e);
  std::set<std::string> reached;
  std::vector<std::string> stack;
  for (auto& [f, info] : functions)
    if (cls.Of(info.file) == CodeClass::Game) stack.push_back(f);
  // Walks the call graph from every game function. A callee is pushed only the first time it is
  // inserted, so recursion and cycles come to an end.
  while (!stack.empty()) {
    std::string f = stack.back();
    stack.pop_back();
    for (const Edge* e : out[f])
      if (reached.insert(e->callee).second) stack.push_back(e->callee);
  }
  std::map<std::string, long long> entries, frame;
  // The frame loop's helpers: the World's own functions and its scheduler's.
  auto inFrameLoop = [](const std::string& f) {
    return f.rfind("freeride::World::", 0) == 0 || f.rfind("freeride::Scheduler::", 0) == 0;
  };
  for (auto& e : edges) {
    bool calleeGame = cls.Of(e.calleeFile) == CodeClass::Game;
    bool callerGame = cls.Of(fileOf(e.caller, "")) == CodeClass::Game;
    // An entry is a call from outside into the game by a caller the game never reaches. Suppose
    // the frame loop calls a game update costing 500, which calls a library function that calls
    // back into the game for 200. Only the 500 is added, because the 200 is already inside it.
    if (calleeGame && !callerGame && !reached.count(e.caller)) {
      p.gameInclusive += e.cost;
      entries[e.callee] += e.cost;
    }
    // Counts only calls that leave the frame loop. A call from one World function to another is
    // skipped, as its cost shows up again in the calls made further down.
    if (inFrameLoop(e.caller) && !inFrameLoop(e.callee)) frame[e.callee] += e.cost;
  }
  auto top = [](const std::map<std::string, long long>& m, size_t n) {
    std::vector<std::pair<std::string, long long>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second > b.second; });
    if (v.size() > n) v.resize(n);
    return v;
  };
  p.gameEntries = top(entries, 12);
  p.frameEntries = top(frame, 12);
  std::map<std::string, long long> self;
  for (auto& [f, info] : functions) self[f] = info.self;
  p.hotSelf = top(self, 12);
  return p;
}

struct CallgrindResult {
  bool ran = false;
  std::string why;
  int count = 0;  // frames or loads collected
  Profile profile;
};

std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path candidate = fs::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Starts this same program again under valgrind with the hidden --callgrind-child option, then
// parses the profile it wrote. Whatever goes wrong ends up in `why`, so a machine without valgrind
// still gets the other figures.
CallgrindResult RunCallgrind(const fs::path& self, const Classifier& cls, const std::string& mode,
                             int count) {
  CallgrindResult r;
  r.count = count;
  auto valgrind = FindOnPath("valgrind");
  if (!valgrind) {
    r.why = "valgrind is not installed";
    return r;
  }
  TempDir dir("freeride-bench-callgrind");
  fs::path out = dir.path() / "callgrind.out";
  std::string toggle = mode == "frames" ? "*MeasuredFrames*" : "*MeasuredLoads*";
  // Collection is off at the start and switched on only while the chosen function runs, so
  // building the scene costs time but adds no instructions to the profile. The assets directory is
  // passed on so that the child measures the same scene as this process.
  ProcessRun p = Spawn({valgrind->string(), "--tool=callgrind", "--collect-atstart=no",
                        "--toggle-collect=" + toggle, "--callgrind-out-file=" + out.string(), self.string(),
                        "--assets", g_assets.string(), "--callgrind-child", mode, std::to_string(count)});
  if (p.status != 0 || !fs::exists(out)) {
    r.why = fmt::format("the callgrind run failed (status {}): {}", p.status, p.output.substr(0, 2000));
    return r;
  }
  r.profile = ParseCallgrind(out, cls);
  if (!r.profile.hasSourceFiles) {
    r.why = "the build has no debug information (scripts/bench builds with -g)";
    return r;
  }
  r.ran = true;
  return r;
}

// The child's side of RunCallgrind. It reaches the scene through the same Gameplay constructor as
// the timed frames do. An unknown mode returns 2, which the parent reports as a failed run.
int CallgrindChild(const std::string& mode, int count) {
  Gameplay game;
  if (mode == "frames") {
    MeasuredFrames(game, count);
  } else if (mode == "loads") {
    MeasuredLoads(game, count);
  } else {
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The table

std::string Us(double v) {
  // Two decimals below 10 and one from there on: 4.567 is shown as 4.57, and 45.67 as 45.7.
  return v < 10 ? fmt::format("{:.2f}", v) : fmt::format("{:.1f}", v);
}
std::string Ms(double v) {
  return v < 10 ? fmt::format("{:.2f}", v) : fmt::format("{:.1f}", v);
}
std::string Count(long long v) {
  std::string s = std::to_string(v), out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A comma goes in front of a digit when the number of digits left, that one included, is a
    // multiple of three. In 1234567 that is at positions 1 and 4, giving 1,234,567.
    if (i && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return out;
}
std::string Pct(double part, double whole) {
  return whole > 0 ? fmt::format("{:.1f} %", 100 * part / whole) : "n/a";
}

// Function names from the profile, without argument lists, for the tables.
std::string Short(std::string f) {
  auto paren = f.find('(');
  // A name that begins with a parenthesis, such as "(below main)", is kept, as cutting there would
  // leave nothing.
  if (paren != std::string::npos && paren > 0) f = f.substr(0, paren);
  if (f.rfind("freeride::", 0) == 0) f = f.substr(10);
  if (f.size() > 90) f = f.substr(0, 87) + "...";
  // A bar inside a function name would end the cell of the Markdown table.
  for (auto& ch : f)
    if (ch == '|') ch = '/';
  return f;
}

// Rows of (function, instructions per unit): overloads merged under their short name, rows under half an
// instruction left out.
std::vector<std::pair<std::string, long long>> PerUnit(
    const std::vector<std::pair<std::string, long long>>& rows, int units) {
  std::vector<std::pair<std::string, long long>> out;
  for (auto& [f, v] : rows) {
    std::string name = Short(f);
    auto it = std::find_if(out.begin(), out.end(), [&](auto& row) { return row.first == name; });
    if (it == out.end()) {
      out.emplace_back(name, v);
    } else {
      it->second += v;
    }
  }
  // Divides after the overloads have been merged, so several small ones can add up to a visible
  // row. Over 2000 frames, 900 instructions round to 0 and the row goes, while 1000 round up to 1
  // and it stays.
  for (auto& row : out) row.second = llround(row.second / double(units));
  std::erase_if(out, [](auto& row) { return row.second == 0; });
  // Merging can lift a name above its neighbours, so the order of the incoming rows no longer
  // holds.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second > b.second; });
  return out;
}

// The seven cells have to match the header lines that Markdown writes: what, count, median, p90,
// p99, max, mean. The minimum is held in Stats but has no column.
std::string StatsRow(const std::string& what, const Stats& s,
                     const std::function<std::string(double)>& fmtv) {
  return fmt::format("| {} | {} | {} | {} | {} | {} | {} |\n", what, s.n, fmtv(s.median), fmtv(s.p90),
                     fmtv(s.p99), fmtv(s.max), fmtv(s.mean));
}

std::string MachineLine() {
  std::string cpu = "unknown CPU";
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);)
    if (line.rfind("model name", 0) == 0) {
      // Skips the colon and the blank after it. The first processor's entry is enough, so the
      // search stops there.
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  utsname u{};
  uname(&u);
  std::string load;
  std::ifstream la("/proc/loadavg");
  la >> load;
  std::time_t now = std::time(nullptr);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return fmt::format("{}, {} cores, Linux {}, g++ {}, load average {} at the start; measured {}", cpu,
                     std::thread::hardware_concurrency(), u.release, __VERSION__, load, date);
}

// Filled by main step by step and only read by Markdown. Each part says for itself whether it was
// measured, so any of them can be missing without affecting the others.
struct Report {
  FrameResult frame;
  CallgrindResult frameProfile;
  LoadResult load;
  CallgrindResult loadProfile;
  StartResult start;
  DemoResult demo;
  CheckMemoryResult checkMemory;
  SimulateResult simulate;
  std::vector<MergeResult> merges;  // the goal's first
  DrivingResult driving;
  std::optional<prefs_bench::Table> prefs;
  std::string prefsWhy;
  bool quick = false;
};

std::string Verdict(bool met) {
  return met ? "met" : "**missed**";
}

// Turns the finished report into text and measures nothing itself. A part that failed or was
// skipped keeps its heading and gives the reason, so the layout of the page stays the same from
// run to run.
std::string Markdown(const Report& r) {
  std::string m;
  auto add = [&](const std::string& s) { m += s; };
  const Profile& fp = r.frameProfile.profile;
  // The -1 marks a missing profile; the share is used only where frameProfile.ran has been
  // checked.
  double gameShare = r.frameProfile.ran && fp.total > 0 ? double(fp.gameInclusive) / fp.total : -1;
  // The goal's figure: the simulation in this process with a throwaway data directory on tmpfs (as a
  // simulation or QA run would keep it), else on disk.
  const DemoPlace* simPlace = r.demo.places.empty() ? nullptr : &r.demo.places.back();
  // Game seconds per wall second from a median in milliseconds: 300 s of game in 100 ms is a rate
  // of 3000. Without samples the median is 0, and so is the rate.
  auto rate = [&](const Stats& s) { return s.median > 0 ? r.demo.simulatedSeconds / (s.median / 1000) : 0; };
  double simRate = simPlace ? rate(simPlace->inProcessMs) : 0;
  // The peak is taken over the disk and the tmpfs runs together, as the goal is for the program
  // and not for where its data lies.
  long peakRssKb = 0;
  int rssRuns = 0;
  for (auto& place : r.demo.places) {
    peakRssKb = std::max(peakRssKb, place.peakRssKb);
    rssRuns += int(place.processMs.n) + 2;
  }

  add("# Performance\n\n");
  add("Written by `scripts/bench` (a release build, then `build/release/bench/freeride_bench --markdown "
      "docs/performance.md`); every figure below comes from that run. Run it again after a change; text "
      "under *Notes* at the end is kept.\n\n");
  add(fmt::format("Machine: {}.{}\n\n", MachineLine(), r.quick ? " **Quick run: fewer samples.**" : ""));

  add("## Goals\n\n| What | Goal | Measured (median) | |\n| --- | --- | --- | --- |\n");
  add(fmt::format("| Gameplay frame tick | <= {} us | {} us | {} |\n", kFrameGoalUs, Us(r.frame.us.median),
                  Verdict(r.frame.us.median <= kFrameGoalUs)));
  if (r.driving.error.empty()) {
    add(fmt::format(
        "| Physics step of GamePlay, one car driven, the rest at rest | <= {} us | {} us | {} |\n",
        kDrivingStepGoalUs, Us(r.driving.stepUs.median),
        Verdict(r.driving.stepUs.median <= kDrivingStepGoalUs)));
    add(fmt::format("| Headless frame with a car driving | <= {} us | {} us | {} |\n", kDrivingFrameGoalUs,
                    Us(r.driving.frameUs.median), Verdict(r.driving.frameUs.median <= kDrivingFrameGoalUs)));
  } else {
    add("| Driving | | not measured | |\n");
  }
  add(fmt::format("| GamePlay scene load | <= {} ms | {} ms | {} |\n", kLoadGoalMs, Ms(r.load.loadMs.median),
                  Verdict(r.load.loadMs.median <= kLoadGoalMs)));
  if (r.start.error.empty()) {
    add(fmt::format("| Process start to the first frame of the splash | <= {} ms | {} ms | {} |\n",
                    kStartGoalMs, Ms(r.start.firstFrameMs.median),
                    Verdict(r.start.firstFrameMs.median <= kStartGoalMs)));
  } else {
    add(fmt::format("| Process start to the first frame of the splash | <= {} ms | not measured | |\n",
                    kStartGoalMs));
  }
  if (r.demo.error.empty() && simPlace) {
    add(fmt::format(
        "| Peak memory of the demo session (`freeride run`, max RSS) | <= {} MB | {:.1f} MB (highest "
        "of {} runs) | {} |\n",
        kPeakMemoryGoalMb, peakRssKb / 1024.0, rssRuns, Verdict(peakRssKb / 1024.0 <= kPeakMemoryGoalMb)));
    add(fmt::format(
        "| Simulated seconds per wall second, demo session (in process, data directory on {}) | >= {} | "
        "{:.0f} | {} |\n",
        simPlace->name, Count(kSimRateGoal), simRate, Verdict(simRate >= kSimRateGoal)));
  } else {
    add("| Demo session | | not measured | |\n");
  }
  if (r.simulate.error.empty()) {
    add(fmt::format(
        "| `freeride simulate`, {} ten-minute sessions on {} threads | <= {:.0f} s | {:.1f} s{} "
        "| {} |\n",
        Count(kSimulateGoalSessions), kSimulateJobs, kSimulateGoalS, r.simulate.projectedS,
        r.simulate.sessions == kSimulateGoalSessions
            ? ""
            : fmt::format(" (from {} sessions in {:.1f} s)", r.simulate.sessions, r.simulate.wallS),
        Verdict(r.simulate.projectedS <= kSimulateGoalS)));
  } else {
    add("| `freeride simulate` | | not measured | |\n");
  }
  for (auto& merge : r.merges) {
    if (merge.error.empty()) {
      add(fmt::format(
          "| `freeride simulate-merge` of {} shard files, {} sessions | <= {:.0f} s | {:.1f} s | {} |\n",
          Count(kMergeShards), Count(merge.sessions), kMergeGoalS, merge.wallS,
          Verdict(merge.wallS <= kMergeGoalS)));
    } else {
      add(fmt::format("| `freeride simulate-merge` | | not measured: {} | |\n", merge.error));
    }
  }
  add("\n");

  // ---- frame
  const SceneCensus& c = r.frame.census;
  add("## Gameplay frame tick\n\n");
  add(fmt::format(
      "One `World::Step()` of the GamePlay scene reached as a player reaches it (splash, menu, Play), "
      "with the persistent managers alive: {} objects ({} active), {} live components, {} of them the "
      "game's own. Physics at rest: {}. Every frame is timed on its own.\n\n",
      c.objects, c.activeObjects, c.components, c.gameComponents,
      r.frame.restSeconds >= 0
          ? fmt::format("all {} rigidbodies rested {:.1f} s after the scene loaded", r.frame.bodies,
                        r.frame.restSeconds)
          : fmt::format("**not reached** within a minute ({} rigidbodies)", r.frame.bodies)));
  std::string types;
  for (auto& [name, n] : c.gameTypes)
    types += fmt::format("{}{}{}", types.empty() ? "" : ", ", name, n > 1 ? fmt::format(" x{}", n) : "");
  add(fmt::format("Game components live: {}.\n\n", types.empty() ? "none" : types));
  add("| microseconds | frames | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | --- | --- | "
      "--- |\n");
  add(StatsRow("frame tick", r.frame.us, Us));
  add("\n");
  if (r.frame.adsClosed || r.frame.pausedFrames)
    add(fmt::format(
        "While the frames were sampled, {} full-screen ad(s) opened and were closed at once, and {} "
        "frame(s) ran in the background or at time scale 0 (a prompt); those are not in the sample.\n\n",
        r.frame.adsClosed, r.frame.pausedFrames));
  add("### The game's own code against the engine's overhead\n\n");
  if (r.frameProfile.ran) {
    double perFrame = double(fp.total) / r.frameProfile.count;
    // Applies the share of instructions to the measured time, as if each instruction took equally
    // long: a share of 25 % of a 4 us frame gives 1 us. It is an estimate, unlike the instruction
    // counts beside it.
    double gameUs = r.frame.us.median * gameShare;
    add(fmt::format(
        "From a callgrind profile of {} frames of the same scene (instructions are exact and repeatable; "
        "the time split applies their shares to the median frame above):\n\n",
        r.frameProfile.count));
    add("| | instructions per frame | share | time of the median frame |\n| --- | --- | --- | --- |\n");
    add(fmt::format("| whole frame | {} | 100 % | {} us |\n", Count(llround(perFrame)),
                    Us(r.frame.us.median)));
    add(fmt::format("| the game's own code | {} | {} | {} us |\n",
                    Count(llround(fp.gameInclusive / double(r.frameProfile.count))),
                    Pct(fp.gameInclusive, fp.total), Us(gameUs)));
    // Everything that is not in the game's share, by subtraction, so this row and the one above
    // always add up to the whole frame.
    add(fmt::format(
        "| the engine's overhead (loop, platform components and systems, physics) | {} | {} | {} us |\n\n",
        Count(llround((fp.total - fp.gameInclusive) / double(r.frameProfile.count))),
        Pct(fp.total - fp.gameInclusive, fp.total), Us(r.frame.us.median - gameUs)));
    add(fmt::format(
        "Of the game's share, {} instructions per frame are on the game's own source lines; the rest "
        "is library and platform code the game calls.\n\n",
        Count(llround(fp.gameSelf / double(r.frameProfile.count)))));
    add("Where the game's code is entered (instructions per frame, with everything it calls):\n\n| entry | "
        "instructions per frame |\n| --- | --- |\n");
    for (auto& [f, v] : PerUnit(fp.gameEntries, r.frameProfile.count))
      add(fmt::format("| `{}` | {} |\n", f, Count(v)));
    if (fp.gameEntries.empty()) add("| (the game's code does not run in this frame) | 0 |\n");
    add("\nWhat the frame loop (`World::Step` and its helpers) calls, with everything below it:\n\n| callee "
        "| "
        "instructions per frame |\n| --- | --- |\n");
    for (auto& [f, v] : PerUnit(fp.frameEntries, r.frameProfile.count))
      add(fmt::format("| `{}` | {} |\n", f, Count(v)));
    add("\nHottest functions by their own instructions:\n\n| function | instructions per frame |\n| --- | "
        "--- |\n");
    for (auto& [f, v] : PerUnit(fp.hotSelf, r.frameProfile.count))
      add(fmt::format("| `{}` | {} |\n", f, Count(v)));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}.\n\n", r.frameProfile.why));
  }

  // ---- load
  add("## Driving\n\n");
  if (r.driving.error.empty()) {
    add(fmt::format(
        "The player drives Car0 round a circle in GamePlay's open area (at {:.0f} km/h when the sample "
        "ended); {} of {} "
        "rigidbodies awake then. *Fixed step*: frames of exactly one 0.02 s physics step (the car's wheel "
        "casts and forces, every FixedUpdate, the physics system's step, and the frame's own work); "
        "*frame*: frames at 60 Hz, as a player's. Every frame is timed on its own.\n\n",
        r.driving.kmh, r.driving.awake, r.driving.bodies));
    add("| microseconds | frames | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | --- | --- | "
        "--- |\n");
    add(StatsRow("fixed step", r.driving.stepUs, Us));
    add(StatsRow("frame", r.driving.frameUs, Us));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}.\n\n", r.driving.error));
  }

  add("## GamePlay scene load\n\n");
  add("Menu to GamePlay, as Play does it: `World::LoadSceneNow(\"GamePlay\")` tears the menu down and reads, "
      "builds and wakes the gameplay scene (Awake, OnEnable, the scene-loaded notification). The components' "
      "Start runs in the next frame, timed on its own.\n\n");
  add("| milliseconds | loads | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | --- | --- | --- "
      "|\n");
  add(StatsRow("GamePlay load", r.load.loadMs, Ms));
  add(StatsRow("first frame after it", r.load.firstFrameMs, Ms));
  add("\n");
  if (r.loadProfile.ran) {
    const Profile& lp = r.loadProfile.profile;
    add(fmt::format(
        "Callgrind, {} reloads of GamePlay: {} instructions a load, {} of them in the game's own code.\n\n",
        r.loadProfile.count, Count(llround(lp.total / double(r.loadProfile.count))),
        Pct(lp.gameInclusive, lp.total)));
    add("| hottest functions by their own instructions | instructions per load |\n| --- | --- |\n");
    for (auto& [f, v] : PerUnit(lp.hotSelf, r.loadProfile.count))
      add(fmt::format("| `{}` | {} |\n", f, Count(v)));
    add("\n");
  } else if (!r.loadProfile.why.empty()) {
    add(fmt::format("Load profile not measured: {}.\n\n", r.loadProfile.why));
  }

  // ---- start
  add("## Process start to the first frame\n\n");
  if (r.start.error.empty()) {
    add("`freeride scene Splash --frames 1 --data-dir DIR` (an existing data directory, the usual launch), "
        "from "
        "`posix_spawn` to the moment its line \"Ran 1 frames\" arrives, which it writes right after the "
        "first "
        "frame; and to the process's exit.\n\n");
    add("| milliseconds | runs | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | --- | --- | "
        "--- |\n");
    add(StatsRow("start to first frame", r.start.firstFrameMs, Ms));
    add(StatsRow("start to exit", r.start.exitMs, Ms));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}\n\n", r.start.error));
  }

  // ---- demo
  add("## Demo session\n\n");
  if (r.demo.error.empty()) {
    add(fmt::format(
        "`assets/demo/first-session.frs`: {:.2f} s of game time. In this process: `Session` boot, every "
        "line, and the session's end, with the CPU time of every thread meanwhile (the rest of the wall "
        "time is waiting, mostly for the preference store's fsyncs). As a process: `freeride run` from "
        "exec to exit, which adds the process's start and exit. Each with its data directory on disk "
        "(the temporary directory) and on tmpfs.\n\n",
        r.demo.simulatedSeconds));
    add("| milliseconds | runs | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | --- | --- | "
        "--- |\n");
    for (auto& place : r.demo.places) {
      add(StatsRow(fmt::format("session in this process, {}", place.name), place.inProcessMs, Ms));
      add(StatsRow(fmt::format("its CPU time, {}", place.name), place.inProcessCpuMs, Ms));
      add(StatsRow(fmt::format("`freeride run`, {}", place.name), place.processMs, Ms));
    }
    add("\n| simulated seconds per wall second (median) | in this process | `freeride run` | peak memory "
        "(max RSS) "
        "|\n| --- | --- | --- | --- |\n");
    for (auto& place : r.demo.places)
      add(fmt::format("| data directory on {} | {:.0f} | {:.0f} | {:.1f} MB (median {:.1f} MB) |\n",
                      place.name, rate(place.inProcessMs), rate(place.processMs), place.peakRssKb / 1024.0,
                      place.medianRssKb / 1024.0));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}\n\n", r.demo.error));
  }

  // ---- simulate
  add("## The ad policy simulator\n\n");
  if (r.simulate.error.empty()) {
    // Wall time divided by the sessions played: 5 s for 100 sessions are 50 ms each. With two jobs
    // at work, one session by itself takes longer than that.
    add(fmt::format(
        "`freeride simulate --config assets/remote-config.json --sessions {} --minutes 10 --jobs {} --seed "
        "1`, "
        "from exec to exit: {:.1f} s, {:.0f} ms of wall time a session. One run: the sessions' players and "
        "lengths are "
        "the default player model's, the same on every run.\n\n",
        r.simulate.sessions, kSimulateJobs, r.simulate.wallS, r.simulate.wallS * 1000 / r.simulate.sessions));
  } else {
    add(fmt::format("Not measured: {}\n\n", r.simulate.error));
  }
  if (!r.merges.empty()) {
    add("`freeride simulate-merge` of the 1,000 shard files of a run (exec to exit, the text report on "
        "standard output). The files are cut from one shard of 200 ten-minute sessions of the shipped "
        "configuration, each session's figures used again under new numbers, as the cost is in the number "
        "and size of the sessions:\n\n| sessions | shard files | wall time | peak memory |\n| --- | --- | "
        "--- | "
        "--- |\n");
    for (auto& merge : r.merges)
      if (merge.error.empty())
        add(fmt::format("| {} | {:.0f} MB | {:.1f} s | {:.0f} MB |\n", Count(merge.sessions), merge.megabytes,
                        merge.wallS, merge.maxRssKb / 1024.0));
    add("\n");
  }

  // ---- CheckMemory
  add("## CheckMemory\n\n");
  if (r.checkMemory.available) {
    add("`CheckMemoryState::Instance()->CheckMemory()` in the gameplay scene, as the ad gating calls it "
        "before every full-screen ad: the advisor's Java calls and field reads, with the RAM figures read "
        "from the OS. Timed in batches of 100 calls.\n\n");
    add("| microseconds per call | batches | median | p90 | p99 | max | mean |\n| --- | --- | --- | --- | "
        "--- | --- "
        "| --- |\n");
    add(StatsRow("CheckMemory", r.checkMemory.us, Us));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}.\n\n", r.checkMemory.why));
  }

  // ---- prefs
  add("## Preference store: Save()\n\n");
  if (r.prefs) {
    const auto& t = *r.prefs;
    add(fmt::format(
        "The table of `prefs_bench`: {} saves each after {} warm-up saves, in a fresh directory under "
        "/var/tmp{}.\n\n",
        prefs_bench::kRuns, prefs_bench::kWarmup,
        prefs_bench::OnTmpfs(t.dir) ? " (**tmpfs: durable writes cost nothing there**)" : ""));
    add("| microseconds | median | p99 | p99.9 | max |\n| --- | --- | --- | --- | --- |\n");
    for (auto& row : t.rows)
      add(fmt::format("| {} | {} | {} | {} | {} |\n", row.name, Us(row.stats.median), Us(row.stats.p99),
                      Us(row.stats.p999), Us(row.stats.max)));
    add("\n| ratio | |\n| --- | --- |\n");
    // The format comes from the table's data and is known only when the program runs, so it needs
    // fmt::runtime to pass fmt's compile-time check.
    for (auto& ratio : t.ratios)
      add(fmt::format("| {} | {} |\n", ratio.name, fmt::format(fmt::runtime(ratio.format), ratio.value)));
    add("\n| goal of the store | |\n| --- | --- |\n");
    for (auto& g : t.goals) add(fmt::format("| {} | {} |\n", g.what, Verdict(g.met)));
    add("\n");
  } else {
    add(fmt::format("Not measured: {}.\n\n", r.prefsWhy));
  }

  add("## How the figures are taken\n\n");
  add("- Release build (`-O3`, with `-g` so that profiles name source files; `-g` does not change the "
      "code).\n"
      "- Medians are the goals' measure: the machine is shared and a busy neighbour shows up in p99 and max, "
      "rarely in the median. Callgrind's instruction counts do not depend on the load at all; compare them "
      "between runs to see whether a change made the frame cheaper.\n"
      "- The split of the frame: callgrind records every call with its inclusive cost. The game's share is "
      "the "
      "inclusive cost of every call from code outside the game (the engine, the platform, the standard "
      "library) "
      "into a function whose source file is in one of the game's folders (`src/` except `platform/` and "
      "`app/`), "
      "not counting calls made from code that the game itself reaches, so nothing is counted twice. It "
      "includes the library and platform code the game calls (its preference reads, its strings). Everything "
      "else in the frame is the engine's overhead: the frame loop over every component, the platform's "
      "components (vehicles, wheels, character, camera, UI), its systems (input, tweens, ad simulators, "
      "analytics) and the Bullet step.\n"
      "- The gameplay scene is reached as a player reaches it: the splash, the menu, Play (the interstitial "
      "it "
      "shows is closed at once, as every full-screen ad that opens while frames are sampled), then frames "
      "until "
      "every rigidbody sleeps or moves slower than 0.01 m/s and 0.01 rad/s, and one second more.\n"
      "- The simulation rate's goal is judged on the session run in this process with its throwaway data "
      "directory on tmpfs, as a simulation or QA run would keep it; the rows beside it show what the disk's "
      "fsyncs and a process's start and exit add.\n"
      "- Start to first frame is taken from outside the process, so it includes `exec`, the dynamic loader "
      "and "
      "the libraries' initialisers, as a player's launch does; \"start to exit\" adds the teardown.\n"
      "- Peak memory is `ru_maxrss` of each `freeride run` child, from `wait4`.\n\n");

  return m;
}

// Replaces the generated part and keeps the notes. A FILE that is new, or has no marker, gets the
// marker and an empty Notes heading, so that the next run finds something to keep.
void WriteMarkdown(const fs::path& file, const std::string& table) {
  std::string notes = std::string(kNotesMarker) + "\n## Notes\n\n";
  if (fs::exists(file)) {
    std::string old = ReadFile(file);
    auto at = old.find(kNotesMarker);
    // Takes the marker along with the text behind it, so writing the table any number of times
    // leaves the notes unchanged and the marker in place once.
    if (at != std::string::npos) notes = old.substr(at);
  }
  std::string tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp);
    out << table << notes;
    if (!out) Fail("cannot write " + tmp);
  }
  // The temporary file lies beside the target, on the same file system, so the rename swaps the
  // whole file in one step. A run that stops before this leaves the old table and its notes
  // untouched.
  fs::rename(tmp, file);
}

}  // namespace freeride::bench

int main(int argc, char** argv) {
  using namespace freeride::bench;
  CLI::App app{"freeride_bench: the performance table"};
  std::string markdown, host;
  bool noPrefs = false, noCallgrind = false, quick = false;
  std::vector<std::string> child;
  app.add_option("--markdown", markdown, "write the table to FILE (keeping its notes)");
  app.add_option("--host", host, "the freeride binary (default: ../src/freeride beside this program)");
  app.add_flag("--no-prefs", noPrefs, "skip the preference store's table (it takes over a minute of fsyncs)");
  app.add_flag("--no-callgrind", noCallgrind, "skip the callgrind profiles");
  app.add_flag("--quick", quick, "fewer samples, for trying things out");
  std::string assets;
  app.add_option("--assets", assets,
                 "assets directory (default: the build's; `freeride scene` always uses the build's)");
  // RunCallgrind passes this to the copy of the program it starts; the two values are "frames" or
  // "loads" and the number of them.
  app.add_option("--callgrind-child", child, "internal: MODE COUNT under callgrind")->expected(2);
  CLI11_PARSE(app, argc, argv);

  // Has to come before the child branch and before any Gameplay, as both read g_assets. The path
  // is made absolute before it is handed to other processes.
  if (!assets.empty()) g_assets = fs::absolute(assets);
  // Branches off before the checks below: the child writes no table and needs no host binary.
  if (!child.empty()) return CallgrindChild(child[0], std::stoi(child[1]));
  // The table is of the build players get: one that checks FREERIDE_ASSERT is slower than that.
  if (!markdown.empty() && FREERIDE_ASSERTS_CHECKED)
    Fail("this build checks FREERIDE_ASSERT; the table is measured with the release preset (scripts/bench)");

  fs::path self = fs::read_symlink("/proc/self/exe");
  // Two levels up and into src/: build/release/bench/freeride_bench leads to
  // build/release/src/freeride, so the host measured by default is from the same build. The check
  // that follows finds a missing host at once rather than after minutes of measuring.
  fs::path hostPath = host.empty() ? self.parent_path().parent_path() / "src" / "freeride" : fs::path(host);
  if (access(hostPath.c_str(), X_OK) != 0) Fail(hostPath.string() + " is not an executable");
  // Derived from the build's assets directory even when --assets names another, as the classifier
  // needs the source tree this program was compiled from.
  fs::path repo = fs::path(FREERIDE_ASSETS_DIR).parent_path();
  Classifier cls{(repo / "src").string() + "/"};

  Report r;
  r.quick = quick;
  // 100 s of play: the sample ends before the default remote timers bring the rate-us prompt (120 s) and the
  // timed ad break (180 s), which pause the game.
  int frames = quick ? 3000 : 6000;
  {
    fmt::print(stderr, "gameplay frame tick...\n");
    // One session serves all four measurements in this block, and their order matters. The frames
    // come first, while the scene is as the player reached it; the loads then replace that scene,
    // and the drive moves things about in the last one. The session ends with the block, before
    // any child process is timed.
    Gameplay game;
    r.frame = MeasureFrames(game, frames);
    fmt::print(stderr, "CheckMemory...\n");
    r.checkMemory = MeasureCheckMemory();
    fmt::print(stderr, "GamePlay load...\n");
    r.load = MeasureLoads(game, quick ? 20 : 100);
    fmt::print(stderr, "driving...\n");
    r.driving = MeasureDriving(game, quick ? 1000 : 2500);
  }
  if (!noCallgrind) {
    fmt::print(stderr, "callgrind profiles...\n");
    // Far fewer frames than in the timed run are enough here, because the program runs many times
    // slower under callgrind and instruction counts need no large sample.
    r.frameProfile = RunCallgrind(self, cls, "frames", quick ? 300 : 2000);
    r.loadProfile = RunCallgrind(self, cls, "loads", quick ? 5 : 20);
  } else {
    r.frameProfile.why = r.loadProfile.why = "skipped (--no-callgrind)";
  }
  fmt::print(stderr, "start to first frame...\n");
  r.start = MeasureStart(hostPath, quick ? 10 : 40);
  fmt::print(stderr, "demo session...\n");
  r.demo = MeasureDemo(hostPath, g_assets / "demo" / "first-session.frs", quick ? 5 : 20);
  fmt::print(stderr, "ad policy simulator...\n");
  r.simulate = MeasureSimulate(hostPath, quick ? kSimulateGoalSessions / 10 : kSimulateGoalSessions);
  fmt::print(stderr, "merging shard files...\n");
  // A hundred sessions a shard; a million sessions in all beside it, the size of a run a cluster is for.
  r.merges.push_back(MeasureMerge(hostPath, quick ? 10 : 100));
  if (!quick) r.merges.push_back(MeasureMerge(hostPath, 1000));
  if (!noPrefs) {
    fmt::print(stderr, "preference store saves (over a minute of fsyncs)...\n");
    // Placed under /var/tmp because /tmp is tmpfs on many systems, and there an fsync costs
    // nothing. Markdown still checks the directory and says so if it is on tmpfs.
    std::string pattern = "/var/tmp/freeride-prefs-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("mkdtemp");
    r.prefs = freeride::prefs_bench::Run(pattern);
    fs::remove_all(pattern);
  } else {
    r.prefsWhy = "skipped (--no-prefs)";
  }

  std::string table = Markdown(r);
  if (markdown.empty()) {
    // The table alone goes to standard output, while progress goes to standard error, so the
    // output can be redirected to a file as it is.
    fmt::print("{}", table);
  } else {
    WriteMarkdown(markdown, table);
    fmt::print(stderr, "wrote {}\n", markdown);
  }
  return 0;
}
