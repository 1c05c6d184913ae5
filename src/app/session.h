// A session of the game on our platform: boots a World on a data directory, runs script commands
// against it, and keeps the trail. `restart` ends the World, and with it all of the game's state, and
// boots again on the same data; the simulated outside world (device, network, services' published
// values, outside_world.h) carries on.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/engine/world.h"

namespace freeride {

// A failed `expect`: the run stops with exit status 1.
struct ExpectationFailed : std::runtime_error {
  int line;
  ExpectationFailed(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
};

// What a recorder (or a replay checking one) hears of a session: each command before it runs and after
// it ends (also by an exception), each frame's step around it, and each window input before it applies.
class SessionHooks {
 public:
  virtual ~SessionHooks() = default;
  virtual void BeforeCommand(const ScriptLine& line) = 0;
  virtual void AfterCommand() = 0;
  virtual void BeforeStep() = 0;
  virtual void AfterStep(double dt) = 0;
  virtual void Input(const std::string& text) = 0;
};

struct SessionOptions {
  std::filesystem::path dataDir;  // required
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  std::ostream* trailOut = nullptr;  // trail lines as they happen; none when null
  std::string remoteConfig;          // a file or URL instead of the simulated service
  unsigned long long seed = 1;
  bool startOnline = true;  // false: the network state is the real machine's
  // False: the device's memory figures are a simulated phone's (Device::UseSimulatedPhone), the same on
  // every machine and build, so a script or a seed plays the same everywhere. True: the real OS figures,
  // for a player's own session.
  bool realDevice = false;
  // The window's size in pixels, which `click` maps canvas coordinates into (a renderer's frame size).
  int windowWidth = 1280, windowHeight = 720;
  // Runs once the session exists, before it boots (the renderer attaches here); false with the reason
  // in the string stops the run.
  std::function<bool(class Session&, std::string&)> attach;
};

class Session {
 public:
  explicit Session(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A fresh World on the data directory, showing the first scene.
  void Boot();
  void Restart();
  World& world() { return *world_; }

  // Runs one command. Throws ScriptError for a bad line, ExpectationFailed for a failed expectation.
  void Execute(const ScriptLine& line);
  void AdvanceFrames(long long frames);
  // One frame of `dt` seconds of the real clock (play's loops), with the frame observers.
  void Step(double dt);
  void SetHooks(SessionHooks* hooks) { hooks_ = hooks; }
  SessionHooks* hooks() const { return hooks_; }
  // Runs after every frame the session advances (a renderer drawing it, the mix written to a file).
  using FrameObserver = std::function<void(World&)>;
  void AddFrameObserver(FrameObserver observer) { frameObservers_.push_back(std::move(observer)); }
  // Runs after every command that completes (a renderer catching a screen that opened between frames).
  void AddCommandObserver(FrameObserver observer) { commandObservers_.push_back(std::move(observer)); }
  // Adds or replaces a script command (the renderer's `screenshot`).
  using Handler = std::function<void(const ScriptLine&)>;
  void SetCommand(const std::string& name, Handler handler) { commands_[name] = std::move(handler); }
  const SessionOptions& options() const { return options_; }

  const std::vector<std::string>& trail() const { return trail_; }
  // Why the trail could not be written to SessionOptions::trailOut (empty while every line was). After the
  // first failure no more lines are written there; they are still kept in trail().
  const std::string& trailError() const { return trailError_; }
  size_t cursor() const { return cursor_; }

  // Command names this build knows, for the console's help.
  std::vector<std::string> CommandNames() const;

 private:
  void AddCommands();
  void AddControlCommands();   // session_controls.cpp: keys, where the character and the cars are
  void AddPlatformCommands();  // session_platform.cpp: input, UI, device and service commands
  void AddDrivingCommands();   // session_driving.cpp: driving expectations
  void EndWorld();
  void AppendTrail(std::string_view line);
  GameObject& Object(const ScriptLine& line, const std::string& name);

  SessionOptions options_;
  std::unique_ptr<World> world_;
  std::vector<std::string> trail_;
  size_t cursor_ = 0;
  std::string trailError_;
  int trailSink_ = 0;
  int logSink_ = 0;
  std::vector<FrameObserver> frameObservers_;
  SessionHooks* hooks_ = nullptr;
  std::vector<FrameObserver> commandObservers_;
  std::map<std::string, Handler, std::less<>> commands_;
  std::map<std::string, Handler, std::less<>> expectations_;  // `expect WHAT …` beyond the engine's own
};

// The longest `wait` (and, in frames, `frames`): a day of game time. Anything longer is a typo or a
// runaway number rather than a session.
constexpr long long kMaxWaitSeconds = 24 * 60 * 60;
// The length of `wait SECONDS`, checked: a number from 0 to kMaxWaitSeconds; throws ScriptError.
double WaitSeconds(const ScriptLine& line);

// Runs a script file; returns the exit status (0 passed, 1 an expectation failed, 2 a bad script or a trail
// that could not be written, 128 + N when signal N stopped it, see Interrupt).
int RunScriptFile(const std::filesystem::path& script, SessionOptions options, std::ostream& err);

}  // namespace freeride
