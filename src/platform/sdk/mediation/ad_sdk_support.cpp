/*
 * Keeps the settings of both simulated ad networks in the calling thread's outside world and runs
 * the SDK callbacks. Deliver either calls a callback on the spot or queues it for a worker thread,
 * which starts with the first queued callback. Run then takes them off the queue one at a time.
 * One mutex guards the queue and the stop and busy flags that Deliver, Run, Idle and the
 * destructor share.
 */
#include "platform/sdk/mediation/ad_sdk_support.h"

#include <exception>

#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/world.h"

namespace freeride {

std::map<std::string, double> AdNetworkSimSettings::DefaultRevenue() {
  return {{"interstitial", 0.0125}, {"rewarded", 0.025}, {"rewarded-interstitial", 0.02},
          {"app-open", 0.008},      {"banner", 0.0004},  {"mrec", 0.0012}};
}

double AdNetworkSimSettings::Revenue(const std::string& format) const {
  auto it = revenue.find(format);
  return it == revenue.end() ? 0.0 : it->second;
}

namespace {
// Both networks of the calling thread's outside world.
struct Networks {
  AdNetworkSimSettings mediation, admob;
};
}  // namespace

AdNetworkSimSettings& AdNetworkSimSettings::Mediation() {
  return OutsideWorld::Current().Get<Networks>().mediation;
}

AdNetworkSimSettings& AdNetworkSimSettings::Admob() {
  return OutsideWorld::Current().Get<Networks>().admob;
}

void AdNetworkSimSettings::RestoreAll() {
  Mediation() = {};
  Admob() = {};
}

AdCallbackDispatcher::~AdCallbackDispatcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so no later Deliver can start a thread once worker_ is tested below.
    // The join waits outside the lock, since Run needs the mutex to see the flag.
    stop_ = true;
    queue_.clear();
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AdCallbackDispatcher::Invoke(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error("An ad SDK callback failed: {}", e.what());
  } catch (...) {
    Log::Error("An ad SDK callback failed");
  }
}

void AdCallbackDispatcher::Deliver(AdCallbackThread where, std::function<void()> fn, bool toMainThread) {
  if (!fn) return;
  if (where == AdCallbackThread::Main) {
    Invoke(fn);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    queue_.emplace_back(std::move(fn), toMainThread);
    if (!worker_.joinable()) worker_ = World::StartThread([this] { Run(); });
  }
  cv_.notify_one();
}

bool AdCallbackDispatcher::Idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !busy_;
}

void AdCallbackDispatcher::Run() {
  for (;;) {
    std::pair<std::function<void()>, bool> item;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      item = std::move(queue_.front());
      queue_.pop_front();
      // Set in the same locked step as the pop, so Idle cannot report true while the worker still
      // holds a callback.
      busy_ = true;
    }
    if (item.second) {
      MainThread::Post([fn = std::move(item.first)] { Invoke(fn); });
    } else {
      try {
        item.first();
      } catch (const std::exception& e) {
        // The text is copied because the exception is gone by the time the main thread logs it.
        MainThread::Post(
            [what = std::string(e.what())] { Log::Error("An ad SDK callback failed: {}", what); });
      } catch (...) {
        MainThread::Post([] { Log::Error("An ad SDK callback failed"); });
      }
    }
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
}

}  // namespace freeride
