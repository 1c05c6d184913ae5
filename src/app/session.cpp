/*
 * Runs script commands against a World and judges what they did. The constructor installs the
 * trail and log sinks and the command tables; Boot must follow before commands run, as their
 * handlers use world_ without a check. Execute picks a handler by the first token, and game time
 * passes through AdvanceFrames and Step. Emitted lines gather in trail_, which `expect trail`
 * searches from cursor_ on. RunScriptFile drives the whole sequence and turns its outcome into an
 * exit status.
 */
#include "app/session.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/boot.h"
#include "app/interrupt.h"
#include "app/replay_file.h"
#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/trail.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/analytics/analytics_service.h"
#include "platform/sdk/mediation/ad_sdk_support.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"
#include "platform/sdk/review/review_service.h"

namespace freeride {
namespace {

constexpr double kTolerance = 1e-4;

// The whole token must be consumed, so `1.5x` fails, and so does `+1`, since from_chars takes no
// plus sign. It does read `inf` and `nan`, which the isfinite test refuses.
double Number(const ScriptLine& line, const std::string& token) {
  double v = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v))
    throw ScriptError(line.number, "'" + Excerpt(token) + "' is not a number");
  return v;
}

bool Bool(const ScriptLine& line, const std::string& token) {
  if (token == "true") return true;
  if (token == "false") return false;
  throw ScriptError(line.number, "expected true or false, got '" + token + "'");
}

// The command name is not counted: `move A to B` has three arguments. The line must hold at least
// one token, which ParseScript ensures.
void Arity(const ScriptLine& line, size_t min, size_t max) {
  size_t n = line.tokens.size() - 1;
  if (n < min || n > max)
    throw ScriptError(line.number,
                      fmt::format("'{}' takes {} argument{}", line.tokens[0],
                                  min == max ? std::to_string(min) : fmt::format("{} to {}", min, max),
                                  max == 1 ? "" : "s"));
}

// The tolerance is absolute: 1.00005 matches 1, but 1.001 does not.
bool Near(double a, double b) {
  return std::abs(a - b) <= kTolerance;
}

std::string Fmt(double v) {
  return fmt::format("{}", v);
}

}  // namespace

double WaitSeconds(const ScriptLine& l) {
  Arity(l, 1, 1);
  // Number has already refused NaN, which would slip through both range comparisons below.
  double s = Number(l, l.tokens[1]);
  if (s < 0) throw ScriptError(l.number, "wait needs a length of zero or more seconds");
  if (s > kMaxWaitSeconds)
    throw ScriptError(l.number,
                      fmt::format("wait: at most {} seconds (a day of game time)", kMaxWaitSeconds));
  return s;
}

Session::Session(SessionOptions options) : options_(std::move(options)) {
  // The thread that constructs the session counts as the main one. Only there is trail_ touched,
  // so it needs no lock; other threads post their own copy of the line.
  trailSink_ = Trail::AddSink([this, mainThread = std::this_thread::get_id()](std::string_view line) {
    if (std::this_thread::get_id() != mainThread) {
      // A worker's line (the watchdog's) joins the trail on the main thread, at the next frame.
      MainThread::Post([this, text = std::string(line)] { AppendTrail(text); });
      return;
    }
    AppendTrail(line);
  });
  // Log messages enter the trail as `log LEVEL message`, so `expect trail` and `expect no-trail`
  // can match them too.
  logSink_ = Log::AddSink([](LogLevel level, std::string_view message) {
    Trail::Emit(fmt::format("log {} {}", LogLevelName(level), message));
  });
  AddCommands();
  // A session starts in the same outside world every time: online, every ad network filling, services
  // answering, the simulated phone's memory figures (the machine's own only for a player's session).
  if (options_.realDevice) {
    Device::Reset();
  } else {
    Device::UseSimulatedPhone();
  }
  if (options_.startOnline) Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  AdFill::Restore();
  AdNetworkSimSettings::RestoreAll();
  AnalyticsSimSettings::Restore();
  RemoteConfigHost::BeginSession(options_.assetsDir);
  ReviewManager::SetOutcome(ReviewOutcome::Ok);
}

void Session::AppendTrail(std::string_view line) {
  // Stored before any writing, so expectations still see the line when the output has failed.
  trail_.emplace_back(line);
  if (!options_.trailOut || !trailError_.empty()) return;
  // Cleared so that an old error is not reported as the cause. The flush below makes a failed
  // write show at this line and not at some later one.
  errno = 0;
  *options_.trailOut << line << '\n' << std::flush;
  if (!*options_.trailOut) trailError_ = errno ? std::strerror(errno) : "write failed";
}

Session::~Session() {
  // The World goes while both sinks are still in place, so whatever it emits on the way out still
  // reaches the trail. The sinks must then be removed before the members they use are destroyed.
  EndWorld();
  Log::RemoveSink(logSink_);
  Trail::RemoveSink(trailSink_);
}

void Session::EndWorld() {
  // Nothing to end on the first Boot, or when the session is destroyed without having booted.
  if (!world_) return;
  world_->Abandon();  // a killed process runs no teardown
  world_.reset();     // and everything of the game goes with its World
}

void Session::Boot() {
  // The old World is gone before the next one opens the same data directory. trail_ and cursor_
  // stay as they are, so a script can still match lines from before a restart.
  EndWorld();
  BootOptions boot;
  boot.dataDir = options_.dataDir;
  boot.assetsDir = options_.assetsDir;
  // Each World needs its own subscription. Made after BootWorld returned, it would miss a scene
  // that had loaded by then.
  world_ = BootWorld(boot, [](World& w) {
    w.sceneLoaded.Subscribe([](const std::string& name) { Trail::Emit("scene " + name); });
  });
}

void Session::Restart() {
  Boot();
}

void Session::AdvanceFrames(long long frames) {
  for (long long i = 0; i < frames; ++i) {
    // Once the game has asked to quit, the remaining frames are dropped without an error. Both
    // checks come before every frame, so even a day-long wait can stop between two frames.
    if (world_->quitRequested()) return;
    Interrupt::Check();
    Step(1.0 / 60);
  }
}

void Session::Step(double dt) {
  dt = StepSeconds(StepCode(dt));  // whole microseconds, so that a recording holds the step exactly
  if (hooks_) hooks_->BeforeStep();
  // The World and AfterStep get the same rounded dt, so the step reported is the step played.
  // Frame observers come last, after the hooks have heard the end of the step.
  world_->Step(dt);
  if (hooks_) hooks_->AfterStep(dt);
  for (auto& observe : frameObservers_) observe(*world_);
}

GameObject& Session::Object(const ScriptLine& line, const std::string& name) {
  GameObject* obj = world_->Find(name, true);
  // A missing object is a ScriptError even inside `expect`, so the run ends with status 2 and not
  // 1.
  if (!obj) throw ScriptError(line.number, "unknown object '" + Excerpt(name) + "'");
  return *obj;
}

std::vector<std::string> Session::CommandNames() const {
  std::vector<std::string> names;
  for (auto& [name, h] : commands_) names.push_back(name);
  return names;
}

void Session::Execute(const ScriptLine& line) {
  auto it = commands_.find(line.tokens[0]);
  // Thrown before BeforeCommand, so hooks hear nothing of an unknown command.
  if (it == commands_.end())
    throw ScriptError(line.number, "unknown command '" + Excerpt(line.tokens[0]) + "'");
  if (hooks_) hooks_->BeforeCommand(line);
  // The recorder hears the end of every command it heard begin, the failed ones too.
  struct Ended {
    // Keeps the pointer taken at the start, so the hooks that heard BeforeCommand also hear
    // AfterCommand, even if the handler calls SetHooks.
    SessionHooks* hooks;
    ~Ended() {
      if (hooks) hooks->AfterCommand();
    }
  } ended{hooks_};
  it->second(line);
  // Skipped when the handler throws. AfterCommand comes after these observers, because `ended` is
  // destroyed on leaving the function.
  for (auto& observe : commandObservers_) observe(*world_);
}

// The handlers capture `this`, which holds because a Session cannot be copied. They reach the
// World through world_ at each call, so they keep working after a restart.
void Session::AddCommands() {
  commands_["wait"] = [this](const ScriptLine& l) {
    // Rounds to the nearest frame at 60 a second: 0.5 s gives 30 frames, 0.01 s gives 1, and 0.005
    // s gives none.
    AdvanceFrames(static_cast<long long>(std::llround(WaitSeconds(l) * 60)));
  };
  commands_["frames"] = [this](const ScriptLine& l) {
    Arity(l, 1, 1);
    double n = Number(l, l.tokens[1]);
    // The value is judged, not the spelling: `1e3` is 1000 frames, while `1.5` is refused. The
    // limit that follows, 86400 * 60 = 5184000, is tested before the cast, so the value fits.
    if (n < 0 || n != std::floor(n))
      throw ScriptError(l.number, "frames needs a whole number of zero or more");
    if (n > kMaxWaitSeconds * 60)
      throw ScriptError(l.number,
                        fmt::format("frames: at most {} (a day of game time)", kMaxWaitSeconds * 60));
    AdvanceFrames(static_cast<long long>(n));
  };
  commands_["call"] = [this](const ScriptLine& l) {
    Arity(l, 2, 3);
    GameObject& obj = Object(l, l.tokens[1]);
    const std::string& typeAndOp = l.tokens[2];
    // Splits at the first dot, so `A.b.c` means type `A` and operation `b.c`.
    size_t dot = typeAndOp.find('.');
    if (dot == std::string::npos) throw ScriptError(l.number, "call needs TYPE.OPERATION");
    std::string typeName = typeAndOp.substr(0, dot), op = typeAndOp.substr(dot + 1);
    const ComponentType* type = world_->registry().Find(typeName);
    if (!type) throw ScriptError(l.number, "unknown component type '" + typeName + "'");
    Component* target = nullptr;
    // Compares the exact dynamic type, so a component of a derived class does not match. The loop
    // does not stop at a match: with several of the same type, the last one takes the call.
    for (auto& c : obj.components())
      if (std::type_index(typeid(*c)) == type->type) target = c.get();
    if (!target) throw ScriptError(l.number, "'" + obj.name() + "' has no " + typeName);
    const OpInfo* info = type->FindOp(op);
    if (!info) throw ScriptError(l.number, typeName + " has no operation '" + op + "'");
    OpArg arg;
    bool given = l.tokens.size() == 4;
    // Equal sides mean a mismatch: either the operation takes nothing and an argument was given,
    // or it needs one and none was.
    if ((info->arg == ArgKind::None) == given)
      throw ScriptError(l.number,
                        typeName + "." + op + (given ? " takes no argument" : " needs an argument"));
    if (given) {
      const std::string& a = l.tokens[3];
      switch (info->arg) {
        case ArgKind::Bool:
          arg = Bool(l, a);
          break;
        case ArgKind::Int: {
          double v = Number(l, a);
          // Checked before the cast, which is undefined for a value out of range. The bound is
          // symmetric, so -2147483648 is refused as well.
          if (v != std::floor(v) || std::abs(v) > 2147483647)
            throw ScriptError(l.number, "expected an integer");
          arg = static_cast<int>(v);
          break;
        }
        case ArgKind::Float:
          arg = static_cast<float>(Number(l, a));
          break;
        case ArgKind::String:
          arg = a;
          break;
        // Not reached, since the check above refuses an argument for such an operation.
        case ArgKind::None:
          break;
      }
    }
    ComponentRegistry::Call(*target, op, arg);
  };
  commands_["move"] = [this](const ScriptLine& l) {
    Arity(l, 3, 4);
    GameObject& obj = Object(l, l.tokens[1]);
    // Four tokens can only be the `to` form; coordinates make five. The other object's position is
    // read once, so later moves of it are not followed.
    if (l.tokens.size() == 4) {
      if (l.tokens[2] != "to") throw ScriptError(l.number, "move NAME X Y Z, or move NAME to OTHER");
      obj.transform()->SetPosition(Object(l, l.tokens[3]).transform()->position());
      return;
    }
    obj.transform()->SetPosition(Vector3{static_cast<float>(Number(l, l.tokens[2])),
                                         static_cast<float>(Number(l, l.tokens[3])),
                                         static_cast<float>(Number(l, l.tokens[4]))});
  };
  commands_["background"] = [this](const ScriptLine& l) {
    Arity(l, 0, 0);
    world_->SetBackground(true);
  };
  commands_["foreground"] = [this](const ScriptLine& l) {
    Arity(l, 0, 0);
    world_->SetBackground(false);
  };
  commands_["restart"] = [this](const ScriptLine& l) {
    Arity(l, 0, 0);
    Restart();
  };
  commands_["mark"] = [this](const ScriptLine& l) {
    Arity(l, 0, 0);
    // Lines up to here no longer count for `expect trail` or `expect no-trail`.
    cursor_ = trail_.size();
  };
  commands_["expect"] = [this](const ScriptLine& l) {
    if (l.tokens.size() < 2) throw ScriptError(l.number, "expect what?");
    const std::string& what = l.tokens[1];
    // This always throws, and the branches below rely on it: the pref branch, for instance,
    // dereferences v right after a fail for an empty one.
    auto fail = [&](const std::string& expected, const std::string& found) {
      throw ExpectationFailed(l.number, fmt::format("expected {}, found {}", expected, found));
    };
    auto args = [&](size_t n) {
      // The two extra tokens are `expect` and the word after it.
      if (l.tokens.size() != n + 2)
        throw ScriptError(l.number,
                          fmt::format("'expect {}' takes {} argument{}", what, n, n == 1 ? "" : "s"));
    };
    if (what == "scene") {
      args(1);
      if (world_->activeSceneName() != l.tokens[2])
        fail("scene " + l.tokens[2], "scene " + world_->activeSceneName());
    } else if (what == "active") {
      args(2);
      bool want = Bool(l, l.tokens[3]);
      bool is = Object(l, l.tokens[2]).activeInHierarchy();
      if (is != want) fail(l.tokens[2] + (want ? " active" : " inactive"), is ? "active" : "inactive");
    } else if (what == "pref") {
      args(2);
      auto v = world_->prefs().Describe(l.tokens[2]);
      const std::string& want = l.tokens[3];
      // The bare word `missing` asks that the key not exist; it is not compared with a stored
      // text.
      if (want == "missing") {
        if (v) fail(l.tokens[2] + " missing", "\"" + *v + "\"");
        return;
      }
      if (!v) fail(l.tokens[2] + " = \"" + want + "\"", "no such key");
      double a = 0, b = 0;
      auto pa = std::from_chars(v->data(), v->data() + v->size(), a);
      auto pb = std::from_chars(want.data(), want.data() + want.size(), b);
      // Both texts must be numbers from end to end to be compared with the tolerance, so a stored
      // `1` matches `1.0`. Otherwise, as with `12abc`, the texts must be identical.
      bool numbers = pa.ec == std::errc() && pa.ptr == v->data() + v->size() && pb.ec == std::errc() &&
                     pb.ptr == want.data() + want.size();
      if (numbers ? !Near(a, b) : *v != want) fail(l.tokens[2] + " = \"" + want + "\"", "\"" + *v + "\"");
    } else if (what == "timescale") {
      args(1);
      double want = Number(l, l.tokens[2]);
      if (!Near(world_->time().timeScale, want))
        fail("time scale " + Fmt(want), Fmt(world_->time().timeScale));
    } else if (what == "position") {
      // The object's name and three coordinates; each axis must be within the tolerance on its
      // own.
      args(4);
      Vector3 p = Object(l, l.tokens[2]).transform()->position();
      double x = Number(l, l.tokens[3]), y = Number(l, l.tokens[4]), z = Number(l, l.tokens[5]);
      if (!Near(p.x, x) || !Near(p.y, y) || !Near(p.z, z))
        fail(fmt::format("{} at {} {} {}", l.tokens[2], x, y, z), fmt::format("{} {} {}", p.x, p.y, p.z));
    } else if (what == "trail") {
      args(1);
      for (size_t i = cursor_; i < trail_.size(); ++i)
        if (trail_[i] == l.tokens[2]) {
          // Moves past the match and everything before it, so expectations must follow the order
          // of events. With lines a, b, c and the cursor at 0, expecting b sets it to 2, and
          // expecting a then fails.
          cursor_ = i + 1;
          return;
        }
      std::string after;
      for (size_t i = cursor_; i < trail_.size(); ++i) after += "\n    " + trail_[i];
      fail("trail line \"" + l.tokens[2] + "\"",
           after.empty() ? "no trail lines after the cursor" : "these lines after the cursor:" + after);
    } else if (what == "no-trail") {
      args(1);
      // Matches by prefix, unlike `expect trail`, and leaves the cursor alone. It covers the lines
      // so far and says nothing about later ones.
      for (size_t i = cursor_; i < trail_.size(); ++i)
        if (trail_[i].starts_with(l.tokens[2]))
          fail("no trail line starting \"" + l.tokens[2] + "\"", "\"" + trail_[i] + "\"");
    } else {
      // Looked up last, so an entry named like a branch above would not be reached. The handler
      // gets the full line, with its own arguments from tokens[2] on.
      auto it = expectations_.find(what);
      if (it == expectations_.end()) throw ScriptError(l.number, "unknown expectation '" + what + "'");
      it->second(l);
    }
  };
  AddControlCommands();
  AddPlatformCommands();
  AddDrivingCommands();
}

int RunScriptFile(const std::filesystem::path& script, SessionOptions options, std::ostream& err) {
  std::ifstream in(script);
  if (!in) {
    err << script.string() << ": cannot read the script\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptLine> lines;
  std::string name = script.filename().string();
  try {
    // The whole script is parsed before a Session exists, so a bad quote on the last line stops
    // the run before the game starts.
    lines = ParseScript(text.str());
  } catch (const ScriptError& e) {
    err << name << ":" << e.line << ": " << Printable(e.what()) << "\n";
    return 2;
  }
  // Both are taken out before options is moved into the session, as its members cannot be relied
  // on afterwards.
  std::string remote = options.remoteConfig;
  auto attach = std::move(options.attach);
  Session session(std::move(options));
  if (attach) {
    std::string error;
    if (!attach(session, error)) {
      err << name << ": " << error << "\n";
      return 2;
    }
  }
  if (!remote.empty()) {
    std::string error;
    // Must follow the constructor, which begins the remote config session, and precede Boot, so
    // that the game starts with its source already chosen.
    if (!RemoteConfigHost::SelectSource(remote, std::filesystem::current_path(), &error)) {
      err << error << "\n";  // it names the option
      return 2;
    }
  }
  // A trail with lines missing is no record of the run: stop at the first line that was not written.
  auto trailLost = [&](const std::string& where) {
    if (session.trailError().empty()) return false;
    err << name << where << ": cannot write the trail: " << session.trailError() << "\n";
    return true;
  };
  try {
    session.Boot();
  } catch (const std::exception& e) {
    err << name << ": the game could not boot: " << e.what() << "\n";
    return 2;
  }
  // Booting can emit trail lines too; no command has run yet, so the message names no line.
  if (trailLost("")) return 2;
  for (auto& line : lines) {
    std::string where = fmt::format(":{}", line.number);
    try {
      session.Execute(line);
    } catch (const ScriptError& e) {
      err << name << ":" << e.line << ": " << Excerpt(line.text) << "\n  " << Printable(e.what()) << "\n";
      return 2;
    } catch (const ExpectationFailed& e) {
      err << name << ":" << e.line << ": " << Excerpt(line.text) << "\n  " << Printable(e.what()) << "\n";
      // A lost trail outranks the failed expectation: status 2 instead of 1.
      return trailLost(where) ? 2 : 1;
    } catch (const Interrupt::Interrupted& e) {
      err << name << where << ": " << e.what() << "\n";
      // The shell convention for a run ended by a signal: SIGINT, number 2, gives 130.
      return 128 + e.signal;
    }
    if (trailLost(where)) return 2;
  }
  // Reached even if the game asked to quit midway: the remaining commands still run, but `wait`
  // and `frames` then advance nothing.
  return 0;
}

}  // namespace freeride
