/*
 * The main thread stores a frame number and a steady-clock time through Beat, and a polling thread
 * in Watch compares that time with the threshold. Those values cross threads as atomics, while
 * mutex_ guards stop_ and makes each stall report visible to a waiting
 * GenerateANROnMainThreadTEST. Start runs Create first when needed and beats once before the
 * thread exists. The Java methods at the end look up the current World's supervisor at call time.
 */
#include "platform/device/anr_supervisor.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/log.h"

namespace freeride {
namespace {

constexpr double kMaxThresholdSeconds = 3600;  // beyond an hour nothing would ever be reported
constexpr int64_t kMinPollNs = 5'000'000;
constexpr int64_t kMaxPollNs = 250'000'000;

}  // namespace

int64_t ANRSupervisor::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// stop_ changes under the mutex so Watch cannot miss it between testing its condition and going to
// sleep. The join must finish before the members go, because the thread uses them through this.
ANRSupervisor::~ANRSupervisor() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

ANRSupervisor* ANRSupervisor::Instance() {
  World* world = World::Current();
  if (!world)
    throw AndroidJavaException("java.lang.IllegalStateException: ANRSupervisor: no activity is running");
  return &world->System<ANRSupervisor>();
}

void ANRSupervisor::Create() {
  double seconds = kDefaultThresholdSeconds;
  if (World* world = World::Current()) {
    if (const Json* j = world->Setting(kThresholdSetting)) {
      // A setting that is not a number becomes NAN, so it fails the finite test and shares the
      // warning for out-of-range values.
      double v = j->is_number() ? j->get<double>() : NAN;
      if (std::isfinite(v) && v > 0 && v <= kMaxThresholdSeconds) {
        seconds = v;
      } else {
        Log::Warning(
            "ANRSupervisor: the setting {} must be a number of seconds above 0 and up to {}; using {} s",
            kThresholdSetting, kMaxThresholdSeconds, kDefaultThresholdSeconds);
      }
    }
    background_ = world->background();
  }
  thresholdNs_ = static_cast<int64_t>(seconds * 1e9);
  created_ = true;
}

void ANRSupervisor::Start() {
  if (thread_.joinable()) return;
  if (!created_) Create();
  World* world = World::Current();
  // Without this beat lastBeatNs_ could still be 0, and the first poll would take that for a huge
  // stall.
  Beat(world ? world->time().frameCount : 0);  // a stall counts from now, not from an old frame
  thread_ = World::StartThread([this] { Watch(); });
}

void ANRSupervisor::GenerateANROnMainThreadTEST() {
  if (!created_) Create();
  const double seconds = thresholdSeconds();
  Log::Warning("ANR test: blocking the main thread for more than {} s", seconds);
  std::unique_lock lock(mutex_);
  const int before = stalls_.load();
  // The wait releases the mutex so that Watch can count the stall. With the default 5 s, a report
  // is due within about 5.25 s of the last beat, inside the 10 s limit.
  wake_.wait_for(lock, std::chrono::nanoseconds(2 * thresholdNs_.load()),
                 [&] { return stop_ || stalls_.load() > before; });
}

void ANRSupervisor::LateFrame() {
  if (World* world = World::Current()) Beat(world->time().frameCount);
}

void ANRSupervisor::ApplicationPause(bool paused) {
  if (!paused) Beat(lastFrame_.load());  // the time spent away is no stall; set before the flag clears
  background_ = paused;
}

void ANRSupervisor::Beat(long long frame) {
  // Frame first, time second. Watch reads them in the opposite order, so the frame it logs is
  // never older than the beat it measured.
  lastFrame_ = frame;
  lastBeatNs_ = NowNs();
}

void ANRSupervisor::Watch() {
  int64_t reportedBeat = -1;  // one report per stall: the beat it was measured from
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const int64_t threshold = thresholdNs_.load();
    // A tenth of the threshold, within the limits: 1 s polls every 100 ms, while 5 s would give
    // 500 ms and is cut to 250 ms.
    const auto poll = std::chrono::nanoseconds(std::clamp(threshold / 10, kMinPollNs, kMaxPollNs));
    if (wake_.wait_for(lock, poll, [this] { return stop_; })) break;
    // Read before the beat: ApplicationPause beats before it clears the flag, so seeing the
    // foreground here means seeing the fresh beat too.
    if (background_.load()) continue;
    const int64_t last = lastBeatNs_.load();
    if (last == reportedBeat || NowNs() - last <= threshold) continue;
    reportedBeat = last;
    const long long frame = lastFrame_.load();
    lock.unlock();
    // From this thread: a blocked main thread could not take a hand-over.
    Log::Error("ANR: the main loop has not ticked for more than {} s since frame {}", threshold / 1e9, frame);
    // Counting under the mutex keeps the test trigger from missing the wake-up between its check
    // and its sleep.
    lock.lock();
    stalls_.fetch_add(1);
    wake_.notify_all();
  }
}

JavaClass ANRSupervisorJavaClass() {
  auto method = [](const char* name, void (ANRSupervisor::*fn)()) {
    return [name, fn](const JavaArgs& args) {
      java::ExpectArgs(android::ANRSupervisorClass, name, args, {});
      (ANRSupervisor::Instance()->*fn)();
      return JavaValue();
    };
  };
  JavaClass cls;
  cls.staticMethods["create"] = method("create", &ANRSupervisor::Create);
  cls.staticMethods["start"] = method("start", &ANRSupervisor::Start);
  cls.staticMethods["generateANROnMainThreadTEST"] =
      method("generateANROnMainThreadTEST", &ANRSupervisor::GenerateANROnMainThreadTEST);
  return cls;
}

void RegisterANRSupervisorJavaClass() {
  JavaClassRegistry::Register(android::ANRSupervisorClass, ANRSupervisorJavaClass());
}

}  // namespace freeride
