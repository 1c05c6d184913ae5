// The host application's watchdog against "application not responding", reached through the Java bridge
// as the class "ANRSupervisor" with the static methods create(), start() and
// generateANROnMainThreadTEST().
//
// A real thread watches the main loop's heartbeat (one beat per frame, given by the World's frame loop).
// When the loop has not ticked for longer than the threshold while the app is in the foreground, the
// thread logs one error for that stall:
//   "ANR: the main loop has not ticked for more than 5 s since frame 120"
// A loop that ticks again re-arms it. The background does not count: the phone does not run the game
// there. The threshold is the setting "health.anrThresholdSeconds" (default 5), read by create().
//
// One supervisor per World, made on first use; its thread is stopped and joined when the World ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/device/java_bridge.h"
#include "platform/engine/world.h"

namespace freeride {

namespace android {
inline constexpr const char* ANRSupervisorClass = "ANRSupervisor";
}  // namespace android

class ANRSupervisor : public WorldSystem {
 public:
  static constexpr double kDefaultThresholdSeconds = 5;
  static constexpr const char* kThresholdSetting = "health.anrThresholdSeconds";

  ANRSupervisor() = default;
  ~ANRSupervisor() override;  // stops and joins the watchdog thread
  ANRSupervisor(const ANRSupervisor&) = delete;
  ANRSupervisor& operator=(const ANRSupervisor&) = delete;

  // The current World's supervisor. Main thread; throws AndroidJavaException when no World runs.
  static ANRSupervisor* Instance();

  // Main thread. Reads the threshold from the settings (a bad value: a warning and the default).
  void Create();
  // Main thread. Starts the watchdog thread, once; later calls do nothing. Creates first if needed.
  void Start();
  // Main thread. Blocks it for longer than the threshold, so that a running watchdog reports the stall;
  // returns once the report is in (or after twice the threshold when nothing watches).
  void GenerateANROnMainThreadTEST();

  bool created() const { return created_; }
  bool started() const { return thread_.joinable(); }
  double thresholdSeconds() const { return thresholdNs_.load() / 1e9; }
  int stallsReported() const { return stalls_.load(); }  // any thread

  // The frame loop's hooks: the heartbeat, and the app's foreground state.
  void LateFrame() override;
  void ApplicationPause(bool paused) override;

 private:
  static int64_t NowNs();
  void Beat(long long frame);
  void Watch();

  bool created_ = false;
  std::atomic<int64_t> thresholdNs_{static_cast<int64_t>(kDefaultThresholdSeconds * 1e9)};
  std::atomic<int64_t> lastBeatNs_{0};
  std::atomic<long long> lastFrame_{0};
  std::atomic<bool> background_{false};
  std::atomic<int> stalls_{0};

  std::mutex mutex_;
  std::condition_variable wake_;  // stop requests for the watchdog; reports for the test trigger
  bool stop_ = false;             // guarded by mutex_
  std::thread thread_;
};

// The Java class "ANRSupervisor" as the bridge offers it; its static methods reach the current World's
// supervisor. Registering again replaces it.
JavaClass ANRSupervisorJavaClass();
void RegisterANRSupervisorJavaClass();

}  // namespace freeride
