// The analytics wrapper: starts the analytics service, holds its ready flags and drops events until it
// is ready. One instance survives scene loads; every reported action reaches it through the static Event.
#pragma once

#include <atomic>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/type_table.h"

namespace freeride {

class FirebaseAnalytics : public Component {
 public:
  // The live wrapper; empty until the first instance starts. Senders test it before calling Event.
  static FirebaseAnalytics* Instance();  // the current World's one, or null
  // The current World's flags. Written by the dependency check's continuation on its worker thread, read
  // on the main thread.
  static std::atomic<bool>& isReady();           // the service confirmed its dependencies
  static std::atomic<bool>& isInitialized();     // set with isReady; the mediation manager tests it
  static std::atomic<bool>& resolutionFailed();  // the check failed or could not start; never cleared

  // Put in front of every event name echoed to the log.
  static constexpr const char* EchoPrefix = "Analytics Event: ";

  // Starts the service's dependency check, unless the device has no network (no retry then).
  static void InitializedFirebase();
  // Reachable over a carrier data network or a local-area network.
  static bool IsInternetAvailable();

  // Through EventDelay when Instance is live; the name is echoed to the log in every case.
  static void Event(const std::string& name, const std::string& parameterName,
                    const std::string& parameterValue);
  static void Event(const std::string& name);
  // Logs the event when the service is ready; otherwise drops it without a trace.
  static void EventDelay(const std::string& name, const std::string& parameterName,
                         const std::string& parameterValue);
  static void EventDelay(const std::string& name);
  static void SetUserProperty(const std::string& name, const std::string& property);

  static void Describe(TypeTable<FirebaseAnalytics>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
