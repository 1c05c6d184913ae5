/*
 * Starts the analytics service and gates what is sent to it. Start begins an asynchronous
 * dependency check, whose result sets flags kept per World; until the ready flag is up, events and
 * user properties are discarded, not queued. Errors thrown while sending are caught here, so they
 * do not reach the code that reports an event.
 */
#include "services/firebase_analytics.h"

#include "platform/device/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_service.h"

namespace freeride {

FirebaseAnalytics* FirebaseAnalytics::Instance() {
  return InstanceOf<FirebaseAnalytics>();
}

namespace {
// All start false, and one set belongs to each World, so readiness does not carry over to a new
// one.
struct Flags {
  std::atomic<bool> ready{false}, initialized{false}, failed{false};
};
}  // namespace

std::atomic<bool>& FirebaseAnalytics::isReady() {
  return World::Get().Local<Flags>().ready;
}
std::atomic<bool>& FirebaseAnalytics::isInitialized() {
  return World::Get().Local<Flags>().initialized;
}
std::atomic<bool>& FirebaseAnalytics::resolutionFailed() {
  return World::Get().Local<Flags>().failed;
}

void FirebaseAnalytics::Describe(TypeTable<FirebaseAnalytics>& /*t*/) {}

void FirebaseAnalytics::Start() {
  if (!Instance()) {
    ClaimInstance(this);
    DontDestroyOnLoad(gameObject());
  }
  // A later copy does not take over, but checks the service again.
  InitializedFirebase();
}

bool FirebaseAnalytics::IsInternetAvailable() {
  auto r = Application::internetReachability();
  return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
         r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void FirebaseAnalytics::InitializedFirebase() {
  // Offline, no flag changes: resolutionFailed stays as it was, so it does not tell this case
  // apart from a check still running.
  if (!IsInternetAvailable()) return;
  try {
    // Worker thread: only the flags, found here on the main thread, are written there; the service and
    // the log wait for the main thread.
    Analytics::CheckAndFixDependenciesAsync([&flags = World::Get().Local<Flags>()](DependencyStatus status) {
      if (status == DependencyStatus::Available) {
        flags.ready = true;
        flags.initialized = true;
      } else {
        flags.failed = true;
      }
      // The status is captured by value because this task may run after the callback has returned.
      MainThread::Post([status] {
        if (status == DependencyStatus::Available) {
          Analytics::SetAnalyticsCollectionEnabled(true);
          Log::Info("Firebase Analytics initialized");
        } else {
          Log::Info("Could not resolve all Firebase dependencies: {}", EnumName(status));
        }
      });
    });
  } catch (...) {
    // Reached only when the call itself throws; a check that ends badly reports through its status
    // instead.
    resolutionFailed() = true;
  }
}

void FirebaseAnalytics::Event(const std::string& name, const std::string& parameterName,
                              const std::string& parameterValue) {
  // The echo below comes out even when EventDelay drops the event, so a log line is no proof of
  // delivery.
  if (Instance()) EventDelay(name, parameterName, parameterValue);
  Log::Info("{}{}", EchoPrefix, name);
}

void FirebaseAnalytics::Event(const std::string& name) {
  if (Instance()) EventDelay(name);
  Log::Info("{}{}", EchoPrefix, name);
}

void FirebaseAnalytics::EventDelay(const std::string& name, const std::string& parameterName,
                                   const std::string& parameterValue) {
  if (!isReady()) return;
  try {
    Analytics::LogEvent(name, parameterName, parameterValue);
  } catch (...) {
    Log::Info("Failed to log event");
  }
}

void FirebaseAnalytics::EventDelay(const std::string& name) {
  if (!isReady()) return;
  try {
    Analytics::LogEvent(name);
  } catch (...) {
    Log::Info("Failed to log event");
  }
}

void FirebaseAnalytics::SetUserProperty(const std::string& name, const std::string& property) {
  // Depends on the flag alone: unlike Event, it neither looks for an instance nor echoes the name.
  if (!isReady()) return;
  try {
    Analytics::SetUserProperty(name, property);
  } catch (...) {
    Log::Info("Failed to set user property");
  }
}

}  // namespace freeride
