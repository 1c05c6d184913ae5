// What the two simulated ad SDKs (mediation and AdMob) share: their callback lists, how they deliver
// callbacks (on the main thread, or on a worker thread of the SDK's own), and the simulated network's
// behaviour (latencies, revenue per impression).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace freeride {

// A list of SDK callbacks, like the SDKs' C# events. Subscribing and unsubscribing are safe from any
// thread; the SDK raises a snapshot of the list, so a callback may subscribe or unsubscribe freely.
template <class... Args>
class SdkEvent {
 public:
  using Callback = std::function<void(const Args&...)>;

  int Subscribe(Callback cb) {
    std::lock_guard lock(mutex_);
    int token = ++next_;
    subscribers_.emplace_back(token, std::move(cb));
    return token;
  }
  SdkEvent& operator+=(Callback cb) {
    Subscribe(std::move(cb));
    return *this;
  }
  void Unsubscribe(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [token](auto& s) { return s.first == token; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    subscribers_.clear();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return subscribers_.size();
  }
  std::vector<Callback> Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<Callback> out;
    out.reserve(subscribers_.size());
    for (auto& s : subscribers_) out.push_back(s.second);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, Callback>> subscribers_;
  int next_ = 0;
};

enum class AdCallbackThread { Main, Worker };

// How one simulated ad network behaves. It stands for the world outside the game, so it lives in the
// outside world (each session has its own) and a game restart keeps it; tests put it back with
// RestoreAll(). The session's thread only.
struct AdNetworkSimSettings {
  double initLatency = 0.5;  // realtime seconds from the initialise call to its report
  double loadLatency = 0.5;  // realtime seconds from a load request to its completion
  // Main: callbacks run on the main thread, inside the SDK call or frame step that produced them.
  // Worker: they run on the SDK's own thread, in order, while the game goes on.
  AdCallbackThread callbackThread = AdCallbackThread::Main;
  // USD per impression, by format (interstitial, rewarded, rewarded-interstitial, app-open, banner, mrec).
  std::map<std::string, double> revenue = DefaultRevenue();

  double Revenue(const std::string& format) const;
  static std::map<std::string, double> DefaultRevenue();

  static AdNetworkSimSettings& Mediation();
  static AdNetworkSimSettings& Admob();
  static void RestoreAll();
};

// Runs an SDK's callbacks where its settings say. On the worker they run in the order delivered; a
// callback that throws is reported on the main thread and the rest go on. Destroying the dispatcher
// (the World ends) stops its worker; callbacks still queued die with it.
class AdCallbackDispatcher {
 public:
  AdCallbackDispatcher() = default;
  ~AdCallbackDispatcher();
  AdCallbackDispatcher(const AdCallbackDispatcher&) = delete;
  AdCallbackDispatcher& operator=(const AdCallbackDispatcher&) = delete;

  // `where` decides the thread. With `toMainThread`, a callback that reached the worker is handed on to
  // the main thread's queue (the SDK's "raise events on the main thread" option).
  void Deliver(AdCallbackThread where, std::function<void()> fn, bool toMainThread = false);
  // Nothing queued or running on the worker (tests).
  bool Idle() const;

 private:
  void Run();
  static void Invoke(const std::function<void()>& fn);

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::pair<std::function<void()>, bool>> queue_;
  bool stop_ = false;
  bool busy_ = false;
  std::thread worker_;
};

// Raises `event` with `args` through `dispatcher`: the subscribers as they are now, with copies of the
// arguments, so the event's owner may be gone by the time a worker runs them.
template <class... Args>
void RaiseSdkEvent(AdCallbackDispatcher& dispatcher, AdCallbackThread where, bool toMainThread,
                   const SdkEvent<Args...>& event, Args... args) {
  auto subscribers = event.Snapshot();
  if (subscribers.empty()) return;
  dispatcher.Deliver(
      where,
      [subscribers = std::move(subscribers), ... copies = std::move(args)] {
        for (auto& cb : subscribers)
          if (cb) cb(copies...);
      },
      toMainThread);
}

}  // namespace freeride
