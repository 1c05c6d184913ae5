/*
 * Plays the game with seeded random actions for a given stretch of simulated time and stops at the
 * first broken rule. RunMonkey checks the duration and prepares a data directory, then Run repeats
 * a cycle: Choose draws a weighted action from what is on screen and around the game, Perform
 * carries it out, and Advance steps the session one frame at a time. Checks run after each action,
 * each frame, each simulated minute and each restart, and report a failure by throwing Breach,
 * which Run turns into exit status 1. TrailWatch listens to the trail meanwhile, and a replay
 * recording is written as the run goes. One random generator feeds all the draws made here, so
 * adding, removing or reordering a draw changes what a given seed plays.
 */
#include "app/monkey.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>

#include "app/interrupt.h"
#include "app/replay.h"
#include "app/session.h"
#include "platform/device/device.h"
#include "platform/engine/trail.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with predefined macros, Clang through __has_feature. The feature
// test sits in an #if of its own because a compiler without __has_feature could not parse the call
// on the #elif line.
#define FREERIDE_MONKEY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FREERIDE_MONKEY_SANITIZER 1
#endif
#endif

#ifdef FREERIDE_MONKEY_SANITIZER
#include <sanitizer/common_interface_defs.h>
// HeapInUseMB needs this under a sanitizer, whose allocator takes the place of malloc and is not
// counted by mallinfo2.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace freeride {
namespace monkey {

// Each of these holds a comma-separated list of indices, read by ParseIndices.
const std::vector<std::string> kUnlockListKeys = {"UnlockedCars", "UnlockedTyres", "UnlockedModes"};
// These hold an integer where anything but 0 means unlocked. ReadUnlocks turns that into the set
// {1} or an empty set, so the ledger can treat flags and lists alike.
const std::vector<std::string> kUnlockFlagKeys = {"Unlocked_FullShirt", "Unlocked_HalfShirt",
                                                  "Unlocked_Jeanz",     "Unlocked_Shorts",
                                                  "Unlocked_Hair",      "Unlocked_Cap"};
// Everything that must read the same before and after a restart. The unlock keys are here too: the
// ledger notices lost items, while this comparison also notices items gained or text rewritten.
const std::vector<std::string> kChoiceKeys = {"SelectedCar",
                                              "SelectedTyre",
                                              "TyreSize",
                                              "SelectedDrivingMode",
                                              "UnlockedCars",
                                              "UnlockedTyres",
                                              "UnlockedModes",
                                              "ChangeCarBtn",
                                              "FullShirtIndex",
                                              "HalfShirtIndex",
                                              "JeanzIndex",
                                              "ShortsIndex",
                                              "HairIndex",
                                              "CapIndex",
                                              "ActiveShirt",
                                              "ActivePants",
                                              "ActiveHead",
                                              "CurrentSelection",
                                              "Unlocked_FullShirt",
                                              "Unlocked_HalfShirt",
                                              "Unlocked_Jeanz",
                                              "Unlocked_Shorts",
                                              "Unlocked_Hair",
                                              "Unlocked_Cap",
                                              "MusicOn",
                                              "SfxOn",
                                              "MusicVolume",
                                              "SfxVolume",
                                              "RCC_MasterVolume"};

// Values between 0 and 1, or above 1, pass whatever is open; just a full stop needs a panel to
// explain it.
std::optional<std::string> CheckTimeScale(float timeScale, bool pausePanelOpen, bool rateUsPanelOpen) {
  // NaN compares false with everything, so the finiteness test is what catches it.
  if (!std::isfinite(timeScale) || timeScale < 0) return fmt::format("the time scale is {}", timeScale);
  if (timeScale == 0 && !pausePanelOpen && !rateUsPanelOpen)
    return std::string("the time scale is 0 while neither PausePanel nor RateUsPanel is open");
  return std::nullopt;
}

namespace {

// Pieces that read as whole numbers; anything else in a list is not an unlock.
std::set<int> ParseIndices(std::string_view text) {
  // As an example, " 3, 4,x,5b,3" gives {3, 4}: spaces around a piece are trimmed, "x" and "5b"
  // are dropped, and the repeat merges in the set.
  std::set<int> out;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    int v = 0;
    // from_chars stops at the first character it cannot use, so the end pointer must reach the end
    // of the piece. A number too large for int comes back as an error and is dropped too.
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (ec == std::errc() && end == piece.data() + piece.size() && !piece.empty()) out.insert(v);
    // The last piece has no comma after it. A trailing comma instead leaves the text empty, which
    // ends the loop at its condition.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

std::string Join(const std::set<int>& items) {
  std::string out;
  for (int i : items) out += fmt::format("{}{}", out.empty() ? "" : ",", i);
  return out.empty() ? "nothing" : out;
}

}  // namespace

// Each key gets an entry even when nothing is unlocked, so an emptied list reaches the ledger as
// an empty set.
UnlockState ReadUnlocks(const PrefStore& prefs) {
  UnlockState state;
  for (auto& key : kUnlockListKeys) state[key] = ParseIndices(prefs.GetString(key, ""));
  for (auto& key : kUnlockFlagKeys) {
    auto& s = state[key];
    if (prefs.HasKey(key) && prefs.GetInt(key, 0) != 0) s.insert(1);
  }
  return state;
}

// Unlocks may be added but not taken away. With {0, 2} seen for a key, a later {0} reports the
// loss of 2, and a key absent from the new state counts as holding nothing.
std::optional<std::string> UnlockLedger::Observe(const UnlockState& now) {
  static const std::set<int> kNone;
  for (auto& [key, items] : seen_) {
    auto it = now.find(key);
    const std::set<int>& has = it == now.end() ? kNone : it->second;
    for (int item : items)
      if (!has.count(item)) {
        // The underscore matters: it tells flags such as Unlocked_Cap from lists such as
        // UnlockedCars, which begin with the same word.
        bool flag = key.starts_with("Unlocked_");
        return flag ? fmt::format("{} was unlocked and is not any more", key)
                    : fmt::format("{} lost {} (it held {}, now holds {})", key, item, Join(items), Join(has));
      }
  }
  // Merging comes after the comparison and is skipped on a loss, so what was seen before stays on
  // record.
  for (auto& [key, items] : now) seen_[key].insert(items.begin(), items.end());
  return std::nullopt;
}

PrefSnapshot SnapshotChoices(const PrefStore& prefs) {
  PrefSnapshot snap;
  for (auto& key : kChoiceKeys) snap[key] = prefs.Describe(key);
  return snap;
}

// A key missing on both sides counts as equal, and a key missing on one side is a difference. All
// differences go into one message, so a single restart shows the whole extent of a loss.
std::optional<std::string> CompareChoices(const PrefSnapshot& before, const PrefSnapshot& after) {
  auto show = [](const std::optional<std::string>& v) {
    return v ? "\"" + *v + "\"" : std::string("missing");
  };
  std::string diffs;
  for (auto& [key, was] : before) {
    auto it = after.find(key);
    std::optional<std::string> is = it == after.end() ? std::nullopt : it->second;
    if (is != was)
      diffs += fmt::format("{}{} was {}, came back {}", diffs.empty() ? "" : "; ", key, show(was), show(is));
  }
  if (diffs.empty()) return std::nullopt;
  return "stored choices did not come back after the restart: " + diffs;
}

// The floor of 3 on both sizes gives each third in Check at least one sample. The window must also
// be no smaller than minSamples, since Add trims to the window and Check would otherwise stay
// silent for good.
GrowthDetector::GrowthDetector(std::string what, std::string unit, double minSlope, double minStep,
                               size_t window, size_t minSamples)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      minSlope_(minSlope),
      minStep_(minStep),
      window_(std::max<size_t>(window, 3)),
      minSamples_(std::max<size_t>(minSamples, 3)) {}

void GrowthDetector::Add(double minute, double value) {
  samples_.emplace_back(minute, value);
  while (samples_.size() > window_) samples_.pop_front();
}

// Reports growth when two tests agree: the least-squares slope over the window is above minSlope_,
// and the lowest value rises by more than minStep_ from the first third to the second and again to
// the third. The slope alone could be tilted by one late spike.
std::optional<std::string> GrowthDetector::Check() const {
  size_t n = samples_.size();
  if (n < minSamples_) return std::nullopt;
  double mx = 0, my = 0;
  for (auto& [x, y] : samples_) mx += x, my += y;
  mx /= n, my /= n;
  double sxy = 0, sxx = 0;
  for (auto& [x, y] : samples_) sxy += (x - mx) * (y - my), sxx += (x - mx) * (x - mx);
  // If all samples share one minute there is no spread to divide by, so no slope exists.
  if (sxx <= 0) return std::nullopt;
  double slope = sxy / sxx;
  if (slope <= minSlope_) return std::nullopt;
  // The minimum stands for what remains after temporary use is released, so a peak that falls back
  // does not count as growth.
  auto lowest = [&](size_t from, size_t to) {
    double low = samples_[from].second;
    for (size_t i = from; i < to; ++i) low = std::min(low, samples_[i].second);
    return low;
  };
  // Ten samples split as 0-2, 3-5 and 6-9. With minStep_ at 1, lows of 50, 50.4 and 53 pass as
  // healthy because the first rise is just 0.4; lows of 50, 52 and 54 are reported if the slope
  // agrees.
  double f1 = lowest(0, n / 3), f2 = lowest(n / 3, 2 * n / 3), f3 = lowest(2 * n / 3, n);
  if (f2 - f1 <= minStep_ || f3 - f2 <= minStep_) return std::nullopt;
  // The sample count can be printed as minutes because Minute adds one sample for each simulated
  // minute.
  return fmt::format(
      "{} keeps growing: {:.1f} {} at minute {:.0f}, {:.1f} {} at minute {:.0f} ({:.2f} {} a simulated "
      "minute over the last {} minutes)",
      what_, samples_.front().second, unit_, samples_.front().first, samples_.back().second, unit_,
      samples_.back().first, slope, unit_, n);
}

}  // namespace monkey

namespace {

constexpr long long kFramesPerSecond = 60;
// 60 x 60 gives 3600 frames, the unit in which the run's length is counted.
constexpr long long kFramesPerMinute = 60 * kFramesPerSecond;
constexpr double kMaxMinutes = 1e7;
// Start-up allocations would look like growth, so samples up to and including minute 5 are left
// out and the first one kept is minute 6.
constexpr double kWarmUpMinutes = 5;
// The session keeps its whole trail; past this many lines the next restart is a new host session, so
// the monkey's own bookkeeping does not pass for the game's memory growth.
constexpr size_t kTrailLimit = 4000;
// How many recent actions Report can list.
constexpr size_t kHistory = 25;

// Thrown from any depth of the checks and caught in Run. It does not derive from std::exception,
// so Run can tell a broken rule from an exception that came out of the game.
struct Breach {
  std::string what;
};

// ---- the process's own figures

double HeapInUseMB() {
#ifdef FREERIDE_MONKEY_SANITIZER
  return __sanitizer_get_current_allocated_bytes() / 1048576.0;
#else
  // Blocks that malloc obtains through mmap, typically large ones, are counted in hblkhd and not
  // in uordblks, so both are needed.
  struct mallinfo2 m = mallinfo2();
  return (m.uordblks + m.hblkhd) / 1048576.0;
#endif
}

// The second field of statm is the resident size in pages. With 4096-byte pages, 25600 of them
// make 100 MB. A failed read gives 0.
double ResidentMB() {
  std::ifstream in("/proc/self/statm");
  long long size = 0, resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

int ThreadCount() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("Threads:")) return std::atoi(line.c_str() + 8);
  return 0;
}

// ---- what a crash leaves on standard error: the seed and the step, written without allocating

char g_crashNote[768];
// Zero means there is no note to print. The length is stored last when a note is set, so it also
// marks the buffer as ready.
std::atomic<size_t> g_crashNoteLength{0};

// Runs inside a signal handler, where allocating, formatting or using streams could deadlock or
// crash again. It therefore makes one plain write of text prepared in advance.
void WriteCrashNote() {
  size_t n = g_crashNoteLength.load();
  if (n) {
    ssize_t ignored = write(STDERR_FILENO, g_crashNote, n);
    (void)ignored;
  }
}

#ifndef FREERIDE_MONKEY_SANITIZER
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// After the note, the default action is restored and the signal raised again, so the process still
// ends by the original signal and its parent sees the true cause. The signal is blocked while its
// handler runs, so it takes effect on return.
extern "C" void OnFatalSignal(int sig) {
  WriteCrashNote();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
#endif

// Installs the crash note for the run's lifetime and puts back what was there before.
class CrashNoteGuard {
 public:
  CrashNoteGuard() {
#ifdef FREERIDE_MONKEY_SANITIZER
    // The sanitizer owns the fatal signals and prints its report; its death callback adds our note.
    __sanitizer_set_death_callback(WriteCrashNote);
#else
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    // The old handlers are kept at the same index as their signal, which the destructor relies on
    // to restore them.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &previous_[i]);
#endif
  }
  ~CrashNoteGuard() {
    // Clearing the length first keeps the note of a finished run from being printed by a later
    // crash.
    g_crashNoteLength = 0;
#ifdef FREERIDE_MONKEY_SANITIZER
    __sanitizer_set_death_callback(nullptr);
#else
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &previous_[i], nullptr);
#endif
  }
  // A copy would restore the old handlers a second time, possibly in the middle of another guard's
  // life.
  CrashNoteGuard(const CrashNoteGuard&) = delete;
  CrashNoteGuard& operator=(const CrashNoteGuard&) = delete;

 private:
#ifndef FREERIDE_MONKEY_SANITIZER
  struct sigaction previous_[std::size(kFatalSignals)]{};
#endif
};

// The length goes to zero before the copy and is set after it, so that a crash during the copy
// prints nothing instead of a mixture of two notes. Text beyond the 768-byte buffer is cut off.
void SetCrashNote(const std::string& text) {
  g_crashNoteLength = 0;
  size_t n = std::min(text.size(), sizeof g_crashNote);
  std::copy_n(text.data(), n, g_crashNote);
  g_crashNoteLength = n;
}

// ---- the trail, as the monkey watches it: ads shown and the last few lines for a breach report

class TrailWatch {
 public:
  TrailWatch() {
    // The sink captures this, so the object must stay where it is, hence no copying, and must
    // unregister before its members go.
    sink_ = Trail::AddSink([this](std::string_view line) {
      if (line.starts_with("ad ") && line.ends_with(" show")) ++adsShown_;
      // The mutex guards the tail and both error strings, which the getters hand out as copies.
      // The counter and the fault flag are atomic and need no lock.
      std::lock_guard lock(mutex_);
      tail_.emplace_back(line);
      if (tail_.size() > 12) tail_.pop_front();
      if (!line.starts_with("log error")) return;
      lastError_ = line;
      // What a player would call a crash: a scene that cannot be built, or code that threw out of a
      // component (the engine logs it and carries on, but the game promises never to throw).
      std::string_view message = line.substr(10);
      // The message starts at index 10, past the nine characters of "log error" and the one that
      // follows them.
      if ((message.starts_with("Scene '") &&
           message.find("' could not be loaded") != std::string_view::npos) ||
          message.starts_with("Exception in ")) {
        // The first fault is kept because later ones are often its consequences. The text is
        // stored before the flag is raised, so a reader who sees the flag finds the text.
        if (fault_.empty()) fault_ = line;
        faulted_ = true;
      }
    });
  }
  ~TrailWatch() { Trail::RemoveSink(sink_); }
  TrailWatch(const TrailWatch&) = delete;
  TrailWatch& operator=(const TrailWatch&) = delete;

  long long adsShown() const { return adsShown_; }
  std::deque<std::string> tail() const {
    std::lock_guard lock(mutex_);
    return tail_;
  }
  std::string lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
  }
  // The first line that tells of a fault, or empty.
  std::string fault() const {
    // Called for every frame, so the ordinary case without a fault is answered without taking the
    // lock.
    if (!faulted_) return {};
    std::lock_guard lock(mutex_);
    return fault_;
  }

 private:
  int sink_ = 0;
  std::atomic<long long> adsShown_{0};
  mutable std::mutex mutex_;
  std::deque<std::string> tail_;
  std::string lastError_;
  std::atomic<bool> faulted_{false};
  std::string fault_;
};

// ---- the player

struct Choice {
  // Relative to the other choices on offer, not a probability: a weight of 30 among a total of 60
  // is drawn half the time.
  double weight = 0;
  // The command comes first, then its arguments, as in a line of a script.
  std::vector<std::string> tokens;
  long long waitFrames = -1;  // >= 0: a wait, run frame by frame so every frame is checked
};

// The published value's type decides which test values are drawn for the key, and its size decides
// the numbers for keys without a list of their own.
struct RemoteKey {
  std::string name;
  Json published;
};

// Used for command coordinates as well as reports, so 12.3456 is sent to the game as 12.35 and
// recorded that way too.
std::string Num(double v) {
  return fmt::format("{:.2f}", v);
}

// Walks from the object hit up to the root, so touching a label inside a button counts as touching
// the button. A null hit, where nothing was under the point, gives false.
bool IsUnder(const GameObject* hit, const GameObject& obj) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == &obj) return true;
  return false;
}

class Monkey {
 public:
  // The options are held by reference and must outlive this object. The detectors' numbers are the
  // least slope a minute and the least rise between thirds, so heap growth needs more than 0.05 MB
  // a minute and more than 1 MB from each third to the next.
  Monkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err, std::filesystem::path dataDir)
      : options_(options),
        out_(out),
        err_(err),
        dataDir_(std::move(dataDir)),
        rng_(options.seed),
        heap_("memory in use", "MB", 0.05, 1.0),
        resident_("the resident set", "MB", 0.1, 2.0),
        threads_("the thread count", "threads", 0.05, 2.0) {
    // Rounded to whole frames: 0.01 minutes is 36 frames.
    totalFrames_ = static_cast<long long>(std::llround(options.minutes * kFramesPerMinute));
    LoadRemoteKeys();
  }

  // Returns 0 for a clean run, 1 for a breach or an exception from the game, 2 when the trail
  // cannot be written, and 128 plus the signal number when interrupted.
  int Run() {
    CrashNoteGuard crashNote;
    started_ = std::chrono::steady_clock::now();
    std::string during = "boot";
    try {
      SetCrashNote(Note("boot"));
      // Counted before the first boot, so damaged files left in the directory by earlier runs are
      // not blamed on this one.
      damagedFiles_ = CountDamaged();
      NewSession();
      AfterBoot(std::nullopt);
      while (frames_ < totalFrames_) {
        if (TrailLost()) return 2;
        // A quit made by the game is answered before the next draw. It counts as a restart but not
        // as a step.
        if (session_->world().quitRequested()) {
          QuitRestart();
          continue;
        }
        Choice c = Choose();
        // Raised before the action runs, so the history, the crash note and any breach report
        // carry the number of the action in progress.
        ++step_;
        during = fmt::format("{}", fmt::join(c.tokens, " "));
        Remember(during);
        SetCrashNote(Note(during));
        if (!Perform(c)) {  // a command this build does not have yet: not a step, and not chosen again
          --step_;
          history_.pop_back();
          continue;
        }
        ++kinds_[c.tokens[0]];
        MaybeShowProgress(false);
      }
      // The last action ran after the check at the top of the loop, so its trail lines still need
      // one.
      if (TrailLost()) return 2;
    } catch (const Interrupt::Interrupted& e) {
      err_ << fmt::format("monkey: seed {}: {} at step {}\n", options_.seed, e.what(), step_);
      // Follows the shell convention for a process ended by a signal, and RunMonkey recognises an
      // interruption by a status above 128.
      return 128 + e.signal;
    } catch (const Breach& b) {
      Report(b.what, during);
      EndRecording(true);
      return 1;
    } catch (const std::exception& e) {
      Report(std::string("the game threw: ") + e.what(), during);
      EndRecording(true);
      return 1;
    }
    session_.reset();
    EndRecording(false);
    // Wipes the progress line, so the summary starts on an empty one.
    if (options_.terminal) out_ << "\r\x1b[K";
    out_ << fmt::format(
        "monkey: seed {}: {} simulated minutes clean: {} actions, {} ads shown, {} restarts ({:.1f} s)\n",
        options_.seed, Num(frames_ / double(kFramesPerMinute)), step_, trail_.adsShown(), restarts_,
        WallSeconds());
    std::string kinds;
    for (auto& [kind, n] : kinds_) kinds += fmt::format("{}{} {}", kinds.empty() ? "" : ", ", kind, n);
    out_ << "monkey: actions by kind: " << kinds << "\n";
    return 0;
  }

 private:
  // ---- driving the session

  void NewSession() {
    session_.reset();  // the old session's World ends first, as a killed process would
    SessionOptions so;
    so.dataDir = dataDir_;
    so.assetsDir = options_.assetsDir;
    so.trailOut = options_.trail;
    so.seed = options_.seed;
    session_ = std::make_unique<Session>(std::move(so));
    // Recorded as it goes, so that a crash leaves its replay too; the data directory's start comes first.
    if (!recorder_) {
      record_.open(ReplayFile(), std::ios::binary | std::ios::trunc);
      // One recorder serves the whole run and is handed each later session, so the replay file
      // covers all of them in order.
      recorder_ = std::make_unique<ReplayRecorder>(*session_, &record_, false, "script");
    } else {
      recorder_->NewSession(*session_);
    }
    auto names = session_->CommandNames();
    known_ = {names.begin(), names.end()};
    // These mirror what the session was told, and a new session starts afresh. A restart inside
    // the same session clears just mouseDown_, so a remote failure is taken to last through it.
    remoteFail_ = false;
    mouseDown_ = false;
    // Booting comes last, with the recorder already attached.
    session_->Boot();
  }

  bool Enabled(const std::string& command) const {
    return known_.count(command) && !disabled_.count(command);
  }

  // Carries out one action, checks its immediate effect, then lets frames pass. Returns false,
  // with no frames played, when the command proved unavailable.
  bool Perform(const Choice& c) {
    const std::string& command = c.tokens[0];
    if (c.waitFrames >= 0) {
      // The frames of a wait come below, each one checked.
    } else if (command == "restart") {
      RestartGame();
    } else {
      if (!Execute(c.tokens)) return false;
      // The mirrored state changes after the command succeeds, since Choose uses it to offer the
      // opposite action next.
      if (command == "mouse") mouseDown_ = c.tokens[1] == "down";
      if (command == "remote" && c.tokens[1] == "fail") remoteFail_ = c.tokens[2] == "on";
    }
    if (options_.afterAction) options_.afterAction(*session_, step_);
    CheckFrame();
    std::uniform_int_distribution<int> settle(1, 20);
    // A wait brings its own length; anything else is followed by 1 to 20 frames. The settling draw
    // is made just for non-waits, so waits do not use up a random number here.
    Advance(c.waitFrames >= 0 ? c.waitFrames : settle(rng_));
    return true;
  }

  // False when the command turned out to be missing from this build (it is not chosen again).
  bool Execute(const std::vector<std::string>& tokens) {
    // The step stands in for a script line number. It is capped at 2^30 because the field takes an
    // int while step_ is wider.
    ScriptLine line{static_cast<int>(std::min<long long>(step_, 1 << 30)), tokens,
                    fmt::format("{}", fmt::join(tokens, " "))};
    try {
      session_->Execute(line);
    } catch (const ScriptError& e) {
      std::string what = e.what();
      // The wording of the error separates a missing command from a refused one, so this text must
      // match what the session throws. If they drift apart, a missing command is reported as a
      // breach.
      if (what.find("not available in this build") != std::string::npos) {
        disabled_.insert(tokens[0]);
        return false;
      }
      throw Breach{"the game refused an action a player could take: " + what};
    }
    return true;
  }

  // A trail with lines missing is no evidence of a breach: the run stops at the first line not written.
  bool TrailLost() {
    if (session_->trailError().empty()) return false;
    err_ << "monkey: cannot write the trail: " << session_->trailError() << "\n";
    return true;
  }

  void QuitRestart() {
    // No new crash note is set, so the note and a breach report go on naming the action before the
    // quit.
    Remember("(the game quit) restart");
    RestartGame();
  }

  // The process ends and the player starts the game again; what was stored must come back.
  void RestartGame() {
    // Must be taken while the old session is still running, since its stored values are what the
    // next boot is compared with.
    auto before = Before();
    ++restarts_;
    if (session_->trail().size() > kTrailLimit) {
      NewSession();
    } else {
      session_->Execute({0, {"restart"}, "restart"});  // a command, so that the recording has it
    }
    mouseDown_ = false;
    AfterBoot(before);
  }

  // Plays at most the given frames, ending early at the run's total or when the game asks to quit.
  // The rest of a wait is then dropped and Run does the restart.
  void Advance(long long frames) {
    for (long long i = 0; i < frames && frames_ < totalFrames_; ++i) {
      if (session_->world().quitRequested()) return;
      session_->AdvanceFrames(1);
      ++frames_;
      CheckFrame();
      // True once every 3600 frames, counted over the whole run and not per session.
      if (frames_ % kFramesPerMinute == 0) Minute();
    }
  }

  // ---- the invariants

  void CheckFrame() {
    if (std::string fault = trail_.fault(); !fault.empty()) throw Breach{"the game failed: " + fault};
    World& w = session_->world();
    float scale = w.time().timeScale;
    // Normal speed needs no explanation, so the object searches are skipped on most frames.
    if (scale != 1) {
      auto open = [&](const char* name) {
        GameObject* obj = w.Find(name, true);
        return obj && obj->activeInHierarchy();
      };
      // In gameplay the options screen opens from the pause panel and stands in its place, time still
      // stopped.
      const bool paused = open("PausePanel") || (w.activeSceneName() == "GamePlay" && open("OptionsPanel"));
      if (auto breach = monkey::CheckTimeScale(scale, paused, open("RateUsPanel"))) throw Breach{*breach};
    }
    CheckUnlocks(false);
  }

  // Runs every frame, so it compares the stored descriptions first and parses the lists just when
  // one has changed. After a restart the ledger is consulted regardless, because the values come
  // from a freshly opened store.
  void CheckUnlocks(bool afterRestart) {
    PrefStore& prefs = session_->world().prefs();
    std::vector<std::optional<std::string>> raw;
    raw.reserve(monkey::kUnlockListKeys.size() + monkey::kUnlockFlagKeys.size());
    for (auto& key : monkey::kUnlockListKeys) raw.push_back(prefs.Describe(key));
    // Lists first, then flags, in the same order each time, so the two vectors can be compared
    // element by element.
    for (auto& key : monkey::kUnlockFlagKeys) raw.push_back(prefs.Describe(key));
    if (!afterRestart && raw == unlockRaw_) return;
    unlockRaw_ = std::move(raw);
    if (auto breach = ledger_.Observe(monkey::ReadUnlocks(prefs)))
      throw Breach{afterRestart ? "after the restart, " + *breach : *breach};
  }

  monkey::PrefSnapshot Before() {
    // A loss from the last moments of play is caught here, before the restart could be blamed for
    // it.
    CheckUnlocks(false);
    return monkey::SnapshotChoices(session_->world().prefs());
  }

  // The store's health is checked first because the later comparisons read from it. The first boot
  // has no snapshot and skips the comparison of choices.
  void AfterBoot(const std::optional<monkey::PrefSnapshot>& before) {
    CheckIntegrity();
    size_t damaged = CountDamaged();
    // A rise means a new file was set aside: one such file before the boot and two after it is a
    // breach, while one and one is not.
    if (damaged > damagedFiles_)
      throw Breach{"the preference database was found damaged at boot and moved aside: " +
                   trail_.lastError()};
    damagedFiles_ = damaged;
    CheckUnlocks(true);
    if (before)
      if (auto breach = monkey::CompareChoices(*before, monkey::SnapshotChoices(session_->world().prefs())))
        throw Breach{*breach};
    CheckFrame();
  }

  // The store moves a damaged database aside as prefs.sqlite3.damaged-N.
  size_t CountDamaged() const {
    size_t n = 0;
    // With the error code, a directory that cannot be opened counts as holding no damaged files.
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dataDir_, ec))
      if (entry.path().filename().string().starts_with(std::string(SqlitePrefStore::kFileName) + ".damaged"))
        ++n;
    return n;
  }

  void CheckIntegrity() {
    // The cast gives null if the world uses another kind of store, which would keep nothing for
    // the restart checks to test.
    auto* store = dynamic_cast<SqlitePrefStore*>(&session_->world().prefs());
    if (!store || !store->connected())
      throw Breach{"the preferences are not on disk: the SQLite store did not open (" + trail_.lastError() +
                   ")"};
    if (!store->IntegrityCheck())
      throw Breach{"the preference database failed its integrity check: " + trail_.lastError()};
  }

  void Minute() {
    CheckIntegrity();
    double minute = frames_ / double(kFramesPerMinute);
    // Kept in members because the progress line at the end of this method prints them too.
    heapMB_ = HeapInUseMB();
    residentMB_ = ResidentMB();
    threadCount_ = ThreadCount();
    if (minute > kWarmUpMinutes) {
      heap_.Add(minute, heapMB_);
      threads_.Add(minute, threadCount_);
#ifndef FREERIDE_MONKEY_SANITIZER
      // Under a sanitizer freed memory sits in quarantine, so the resident set grows by design.
      resident_.Add(minute, residentMB_);
#endif
      // An empty detector has too few samples to report, so including the resident one is harmless
      // under a sanitizer.
      for (auto* d : {&heap_, &resident_, &threads_})
        if (auto breach = d->Check()) throw Breach{*breach};
    }
    MaybeShowProgress(true);
  }

  // ---- choosing the next action

  void Add(std::vector<Choice>& out, double weight, std::vector<std::string> tokens) {
    if (weight > 0 && Enabled(tokens[0])) out.push_back({weight, std::move(tokens), -1});
  }

  // True when a player could put a finger on `obj` now: it is on screen and nothing lies on top of it.
  bool Reachable(GameObject& obj) {
    World& w = session_->world();
    if (w.Find(obj.name(), true) != &obj) return false;  // commands name objects; the name must be its own
    // Objects without a screen rectangle are accepted without the tests below. For the others,
    // just the centre point is tested.
    auto* rect = obj.GetComponent<RectTransform>();
    if (!rect) return true;
    Vector2 c = rect->screenRect().center();
    if (!RectTransform::ScreenArea().Contains(c)) return false;
    return IsUnder(EventSystem::Instance()->RaycastTop(c), obj);
  }

  void AddScreenActions(std::vector<Choice>& out) {
    World& w = session_->world();
    std::vector<Button*> buttons;
    for (auto* b : w.FindObjectsOfType<Button>())
      if (b->isActiveAndEnabled() && b->interactable && CanvasesEnabled(*b->gameObject()) &&
          Reachable(*b->gameObject()))
        buttons.push_back(b);
    // The 30 is shared among the buttons: six buttons get 5 each, so a crowded menu does not push
    // out the other kinds of action.
    for (auto* b : buttons) Add(out, 30.0 / buttons.size(), {"tap", b->gameObject()->name()});

    std::vector<Slider*> sliders;
    for (auto* s : w.FindObjectsOfType<Slider>())
      if (s->isActiveAndEnabled() && s->interactable && CanvasesEnabled(*s->gameObject()) &&
          Reachable(*s->gameObject()))
        sliders.push_back(s);
    for (auto* s : sliders) {
      // A slider may have its ends the wrong way round, but the distribution and the clamp need
      // them in order.
      float lo = std::min(s->minValue(), s->maxValue()), hi = std::max(s->minValue(), s->maxValue());
      // The distribution leaves out its upper end, so the next larger float is used to let hi
      // itself be drawn. This also keeps the range from being empty when both ends are equal.
      float v = std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1))(rng_);
      if (s->wholeNumbers()) v = std::round(v);
      // Rounding can step outside the range: with an upper end of 2.5, a draw of 2.5 rounds to 3
      // and is brought back to 2.5.
      Add(out, 6.0 / sliders.size(),
          {"slide", s->gameObject()->name(), fmt::format("{}", std::clamp(v, lo, hi))});
    }

    Rect screen = RectTransform::ScreenArea();
    std::uniform_real_distribution<float> sx(screen.x, screen.x + screen.width),
        sy(screen.y, screen.y + screen.height);
    if (GameObject* touch = w.Find("TouchArea", true);
        touch && touch->activeInHierarchy() && CanvasesEnabled(*touch))
      if (auto* rect = touch->GetComponent<RectTransform>()) {
        Rect r = rect->screenRect();
        // A random point may lie under another control, so up to four are tried. If none is free,
        // no drag is offered this time.
        for (int attempt = 0; attempt < 4 && r.width > 0 && r.height > 0; ++attempt) {
          Vector2 from{r.x + std::uniform_real_distribution<float>(0, r.width)(rng_),
                       r.y + std::uniform_real_distribution<float>(0, r.height)(rng_)};
          // Whole coordinates survive the two-decimal text unchanged, so the point tested is the
          // point sent. Rounding down can leave the rectangle, which is why it is checked again.
          from = {std::floor(from.x), std::floor(from.y)};
          if (!r.Contains(from) || !IsUnder(EventSystem::Instance()->RaycastTop(from), *touch)) continue;
          std::uniform_real_distribution<float> d(-400, 400);
          // The end may leave the touch area but not the screen: on a screen starting at 0, a
          // start of 100 with an offset of -300 ends at 0.
          float tx = std::clamp(from.x + d(rng_), screen.x, screen.x + screen.width - 1),
                ty = std::clamp(from.y + d(rng_), screen.y, screen.y + screen.height - 1);
          int steps = std::uniform_int_distribution<int>(2, 15)(rng_);
          Add(out, 6,
              {"drag", "TouchArea", Num(from.x), Num(from.y), Num(tx), Num(ty), std::to_string(steps)});
          break;
        }
      }

    // Offers the opposite of the last mouse action, so presses and releases alternate.
    Add(out, 4, {"mouse", mouseDown_ ? "up" : "down", Num(std::floor(sx(rng_))), Num(std::floor(sy(rng_)))});

    // The other touch steering choices, while shown: a turn of the wheel, a roll of the phone.
    if (GameObject* wheel = w.Find("SteeringWheel", true);
        wheel && wheel->activeInHierarchy() && CanvasesEnabled(*wheel) && Reachable(*wheel))
      if (auto* rect = wheel->GetComponent<RectTransform>()) {
        // The drag starts at the middle of the edge with the largest y, 2 units inside, and ends
        // anywhere in the wheel's rectangle.
        Rect r = rect->screenRect();
        std::uniform_real_distribution<float> ux(r.x, r.x + r.width), uy(r.y, r.y + r.height);
        Add(out, 3,
            {"drag", "SteeringWheel", Num(std::floor(r.center().x)), Num(std::floor(r.y + r.height - 2)),
             Num(std::floor(ux(rng_))), Num(std::floor(uy(rng_))), "8"});
      }
    if (GameObject* tilt = w.Find("TiltSteering", true); tilt && tilt->activeInHierarchy())
      Add(out, 3, {"tilt", Num(std::round(std::uniform_real_distribution<float>(-60, 60)(rng_)))});

    GameObject* player = w.Find("Player", true);
    if (player && player->activeInHierarchy()) {
      std::vector<GameObject*> doors;
      // Accepts "Door1" or "Door12" but not "DoorFrame". The length test excludes plain "Door",
      // for which the digit test would be true with nothing to check. The lookup drops objects
      // that a command could not reach by name.
      for (auto* obj : w.objects())
        if (obj && obj->activeInHierarchy() && obj->name().size() > 4 && obj->name().starts_with("Door") &&
            std::all_of(obj->name().begin() + 4, obj->name().end(),
                        [](char ch) { return ch >= '0' && ch <= '9'; }) &&
            w.Find(obj->name(), true) == obj)
          doors.push_back(obj);
      std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
      for (auto* door : doors) {
        Vector3 p = door->transform()->position();
        // Lands within 0.3 of the door on each ground axis, so repeated visits arrive at slightly
        // different spots.
        Add(out, 8.0 / doors.size(),
            {"move", "Player", Num(p.x + jitter(rng_)), Num(p.y), Num(p.z + jitter(rng_))});
      }
      std::uniform_real_distribution<float> away(-10, 10);
      Add(out, 3, {"move", "Player", Num(away(rng_)), "0.00", Num(away(rng_))});
    }
    Add(out, 2, {"background"});
  }

  // The world outside the game: network, ad fill, the phone's memory, the remote values, the store.
  void AddOutsideActions(std::vector<Choice>& out) {
    // Draws evenly, so an entry listed twice is twice as likely: "online" comes up half the time
    // below. The list must not be empty, as the upper bound would wrap around.
    auto pick = [&](const auto& items) {
      return items[std::uniform_int_distribution<size_t>(0, std::size(items) - 1)(rng_)];
    };
    if (Device::Reachability() == NetworkReachability::NotReachable) {
      // Coming back has four times the weight of going offline, which keeps offline spells short
      // enough for play that needs a network.
      Add(out, 12, {"network", pick(std::array{"online", "online", "wifi", "carrier"})});
    } else {
      Add(out, 3, {"network", pick(std::array{"offline", "offline", "wifi", "carrier"})});
    }
    Add(out, 2,
        {"fill", pick(std::array{"mediation", "admob"}),
         pick(std::array{"interstitial", "rewarded", "rewarded-interstitial", "app-open", "banner", "mrec"}),
         std::bernoulli_distribution(0.7)(rng_) ? "on" : "off"});
    Add(out, 1.5,
        {"memory", "avail", std::to_string(pick(std::array{32, 64, 128, 256, 512, 1024, 2048, 4096}))});
    int max = pick(std::array{256, 512});
    // The first number is a share of the maximum, cut to a whole number: 0.97 of 512 gives 496.
    Add(out, 1,
        {"memory", "heap", std::to_string(static_cast<int>(max * pick(std::array{0.2, 0.5, 0.8, 0.9, 0.97}))),
         std::to_string(max)});
    if (!remoteKeys_.empty()) {
      const RemoteKey& key = pick(remoteKeys_);
      std::string value;
      if (key.published.is_boolean()) {
        // Keeps the published setting six times in ten and tries the opposite otherwise.
        bool v =
            std::bernoulli_distribution(0.6)(rng_) ? key.published.get<bool>() : !key.published.get<bool>();
        value = v ? "true" : "false";
      } else if (key.name == "RateUsTimer") {
        value = std::to_string(pick(std::array{5, 20, 60, 120}));
      } else if (key.name == "GamesAdTimer") {
        value = std::to_string(pick(std::array{10, 30, 60}));
      } else if (key.name == "AdTime") {
        value = std::to_string(pick(std::array{20, 60, 180}));
      } else {
        long long v = key.published.get<long long>();
        // A published 30 is tried as 0, 15, 30 or 60.
        value = std::to_string(pick(std::array{0LL, v / 2, v, v * 2}));
      }
      Add(out, 2.5, {"remote", "set", key.name, value});
      // Draws its own key, so it need not be the one offered for setting above.
      Add(out, 0.3, {"remote", "unset", pick(remoteKeys_).name});
    }
    // Failure starts rarely and, once on, is five times as likely to be offered its end.
    Add(out, remoteFail_ ? 1.5 : 0.3, {"remote", "fail", remoteFail_ ? "off" : "on"});
    Add(out, 1, {"review", pick(std::array{"ok", "ok", "fail-request", "fail-launch", "silent"})});
    Add(out, 0.3, {"sdk", std::to_string(pick(std::array{21, 26, 30, 33, 34}))});
  }

  // Gathers the possible actions with their weights, then draws one. An open ad or a game in the
  // background replaces the screen actions, while outside events, a restart and a wait are offered
  // in each case.
  Choice Choose() {
    // A session that has gathered a long trail ends with the next restart; force one if none came.
    if (session_->trail().size() > 2 * kTrailLimit) return {1, {"restart"}, -1};
    std::vector<Choice> out;
    World& w = session_->world();
    auto* display = w.FindSystem<AdDisplay>();
    bool adOpen = display && display->IsOpen();
    if (adOpen) {
      // The ad covers the screen: the player can only deal with it (or the phone ends the game).
      Add(out, 30, {"ad", "watch"});
      Add(out, 15, {"ad", "close"});
      Add(out, 6, {"ad", "fail"});
      // With the ad command unavailable nothing here could close the ad, so a restart becomes the
      // likely way out.
      if (!Enabled("ad")) Add(out, 20, {"restart"});
    } else if (w.background()) {
      Add(out, 40, {"foreground"});
    } else {
      AddScreenActions(out);
    }
    AddOutsideActions(out);
    Add(out, 1.2, {"restart"});

    // Waits: mostly short, now and then long enough for the game's own timers (rate-us, ad breaks).
    double seconds;
    double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    // About 72 percent of waits last up to 5 seconds, 25 percent up to 30, and 3 percent up to
    // 150.
    if (r < 0.72) {
      seconds = std::uniform_real_distribution<double>(0.5, 5)(rng_);
    } else if (r < 0.97) {
      seconds = std::uniform_real_distribution<double>(5, 30)(rng_);
    } else {
      seconds = std::uniform_real_distribution<double>(30, 150)(rng_);
    }
    // Tenths of a second always make whole frames at 60 a second: 2.37 becomes 2.4, which is 144
    // frames.
    seconds = std::round(seconds * 10) / 10;
    // Added directly because Perform handles waits itself and the session need not know the
    // command. It also means the list is never empty.
    out.push_back({14, {"wait", fmt::format("{}", seconds)}, std::llround(seconds * kFramesPerSecond)});

    double total = 0;
    for (auto& c : out) total += c.weight;
    double x = std::uniform_real_distribution<double>(0, total)(rng_);
    // Walks along the weights: with 30 then 14 and a draw of 35, the first takes off 30 and the
    // remaining 5 falls within the second.
    for (auto& c : out) {
      if (x < c.weight) return c;
      x -= c.weight;
    }
    // Rounding can leave a sliver after the last weight, which then goes to the wait.
    return out.back();
  }

  // A missing or malformed file leaves the list empty, and Choose then offers no value changes.
  // Parsing is told not to throw and gives a value that is not an object.
  void LoadRemoteKeys() {
    std::ifstream in(options_.assetsDir / "remote-config.json");
    if (!in) return;
    Json j = Json::parse(in, nullptr, false);
    if (!j.is_object()) return;
    // Strings, decimals and nested values are passed over, since the test values are made for
    // booleans and whole numbers.
    for (auto& [name, value] : j.items())
      if (value.is_boolean() || value.is_number_integer()) remoteKeys_.push_back({name, value});
  }

  // ---- the recording

  std::filesystem::path ReplayFile() const {
    return dataDir_ / "monkey.replay";
  }

  // A failing run keeps its recording and says how to watch it; a clean one has no use for it.
  void EndRecording(bool failed) {
    // The recorder writes into the stream, so it must go before the file is closed.
    recorder_.reset();
    record_.close();
    std::error_code ec;
    if (!failed) {
      std::filesystem::remove(ReplayFile(), ec);
    } else if (record_) {
      // Shown just if the stream is still good after closing, so the reader is not sent to a
      // recording that could not be written.
      err_ << "  watch it: freeride replay " << ReplayFile().string() << "\n";
    }
  }

  // ---- reporting

  std::string Note(const std::string& during) const {
    // Built before each action because nothing can be formatted once the process is crashing. It
    // names the data directory and replay itself, as no later code will run to do so.
    return fmt::format(
        "monkey: the game crashed at step {} (seed {}, {} simulated minutes), during: {}\n  data directory: "
        "{}\n  watch it: freeride replay {}\n",
        step_, options_.seed, Num(frames_ / double(kFramesPerMinute)), during, dataDir_.string(),
        ReplayFile().string());
  }

  void Remember(const std::string& text) {
    history_.push_back(fmt::format("{:>6} {}", step_, text));
    if (history_.size() > kHistory) history_.pop_front();
  }

  double WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }

  void MaybeShowProgress(bool minute) {
    if (options_.terminal) {
      auto now = std::chrono::steady_clock::now();
      // Actions come far faster than anyone can read, so the line is redrawn at most five times a
      // second of real time.
      if (now - lastShown_ < std::chrono::milliseconds(200)) return;
      lastShown_ = now;
      out_ << fmt::format(
                  "\rmonkey seed {}: {}/{} simulated minutes, {} actions, {} ads shown, {} restarts\x1b[K",
                  options_.seed, Num(frames_ / double(kFramesPerMinute)), Num(options_.minutes), step_,
                  trail_.adsShown(), restarts_)
           << std::flush;
    } else if (minute) {
      // Without a terminal the line cannot be redrawn, so a log gets one line for each simulated
      // minute.
      out_
          << fmt::format(
                 "monkey seed {}: {:.0f} simulated minutes, {} actions, {} ads shown, {} restarts, memory in "
                 "use {:.1f} MB, resident {:.1f} MB, {} threads\n",
                 options_.seed, frames_ / double(kFramesPerMinute), step_, trail_.adsShown(), restarts_,
                 heapMB_, residentMB_, threadCount_)
          << std::flush;
    }
  }

  void Report(const std::string& what, const std::string& during) {
    // Moves off the progress line so that the report does not continue on it.
    if (options_.terminal) out_ << "\n" << std::flush;
    err_ << fmt::format("monkey: breach at step {} (seed {}, {} simulated minutes): {}\n", step_,
                        options_.seed, Num(frames_ / double(kFramesPerMinute)), what);
    err_ << "  during: " << during << "\n  last actions:\n";
    for (auto& h : history_) err_ << "  " << h << "\n";
    err_ << "  last trail lines:\n";
    for (auto& line : trail_.tail()) err_ << "    " << line << "\n";
    // The same seed and length draw the same actions, provided the game responds as before.
    err_ << fmt::format("  again: freeride monkey --seed {} --minutes {}\n", options_.seed, options_.minutes);
    err_.flush();
  }

  const MonkeyOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::filesystem::path dataDir_;
  std::mt19937_64 rng_;
  // Declared before the session so that it is destroyed after it and still hears the lines the
  // session's end produces.
  TrailWatch trail_;
  std::unique_ptr<Session> session_;
  std::ofstream record_;
  std::unique_ptr<ReplayRecorder> recorder_;  // after the session, so it ends first
  // The known commands are read anew for each session, but a command found unavailable stays
  // disabled for the whole run.
  std::set<std::string> known_, disabled_;
  std::vector<RemoteKey> remoteKeys_;
  bool remoteFail_ = false;
  bool mouseDown_ = false;

  long long totalFrames_ = 0;
  long long frames_ = 0;
  long long step_ = 0;
  long long restarts_ = 0;
  std::deque<std::string> history_;
  std::map<std::string, long long> kinds_;

  monkey::UnlockLedger ledger_;
  // The stored text as last seen, which lets CheckUnlocks skip unchanged frames.
  std::vector<std::optional<std::string>> unlockRaw_;
  size_t damagedFiles_ = 0;
  monkey::GrowthDetector heap_, resident_, threads_;
  double heapMB_ = 0, residentMB_ = 0;
  int threadCount_ = 0;

  std::chrono::steady_clock::time_point started_, lastShown_;
};

}  // namespace

int RunMonkey(const MonkeyOptions& options, std::ostream& out, std::ostream& err) {
  // At least one frame, and few enough that every frame count stays a whole number (far beyond any
  // soak anyone runs: about nineteen years of game time).
  if (!(options.minutes * kFramesPerMinute >= 0.5) || !(options.minutes <= kMaxMinutes)) {
    // Both tests are written as negations so that NaN, which fails any comparison, is refused too.
    err << fmt::format("monkey: --minutes must be from {:.6g} (one frame) to {:.0f}\n",
                       1.0 / kFramesPerMinute, kMaxMinutes);
    return 2;
  }
  // A temporary data directory goes when the run is clean or interrupted; after a breach it stays as
  // evidence.
  std::filesystem::path dataDir = options.dataDir, made;
  try {
    if (dataDir.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "freeride-monkey-XXXXXX").string();
      // mkdtemp replaces the X's in the string's own buffer, so afterwards the pattern holds the
      // real path.
      if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary data directory");
      dataDir = made = pattern;
    } else {
      std::filesystem::create_directories(dataDir);
    }
  } catch (const std::exception& e) {
    err << "monkey: " << e.what() << "\n";
    return 2;
  }
  // The temporary object is destroyed at the end of this statement, which closes the session and
  // its files before the directory is removed.
  int status = Monkey(options, out, err, dataDir).Run();
  if (!made.empty()) {
    std::error_code ec;
    // A status of 2, for a trail that could not be written, keeps the directory as a breach does.
    if (status == 0 || status > 128) {
      std::filesystem::remove_all(made, ec);
    } else {
      err << "  data directory kept: " << made.string() << "\n";
    }
  }
  return status;
}

}  // namespace freeride
