// The analytics platform the game reports to: a dependency check that completes on a worker thread,
// the collection switch, named events (no parameter, one string parameter, or a typed list) and user
// properties. Behind it, a simulator that records every accepted event in memory, on the trail and as
// JSON lines in the data directory (analytics.jsonl).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_types.h"
#include "platform/sdk/analytics/json_lines_file.h"

namespace freeride {

class AnalyticsService {
 public:
  using Continuation = std::function<void(DependencyStatus)>;
  virtual ~AnalyticsService() = default;

  // Checks (and would fix) the platform's dependencies. `continuation` runs once, on a worker thread,
  // with the status, so it may only touch thread-safe state. Throws when the check cannot be started.
  virtual void CheckAndFixDependenciesAsync(Continuation continuation) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName,
                        const std::string& parameterValue) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& property) = 0;

  static AnalyticsService* Instance();  // the current World's
};

// The current World's analytics service, called the way the game calls the platform's static API.
// Main thread only.
class Analytics {
 public:
  static void CheckAndFixDependenciesAsync(AnalyticsService::Continuation continuation) {
    AnalyticsService::Instance()->CheckAndFixDependenciesAsync(std::move(continuation));
  }
  static void SetAnalyticsCollectionEnabled(bool enabled) {
    AnalyticsService::Instance()->SetAnalyticsCollectionEnabled(enabled);
  }
  static void LogEvent(const std::string& name) { AnalyticsService::Instance()->LogEvent(name); }
  static void LogEvent(const std::string& name, const std::string& parameterName,
                       const std::string& parameterValue) {
    AnalyticsService::Instance()->LogEvent(name, parameterName, parameterValue);
  }
  static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    AnalyticsService::Instance()->LogEvent(name, parameters);
  }
  static void SetUserProperty(const std::string& name, const std::string& property) {
    AnalyticsService::Instance()->SetUserProperty(name, property);
  }
};

// How the simulated platform behaves. It stands for the world outside the game, so it lives in the
// outside world (each session has its own) and a game restart keeps it. Tests put it back with
// Restore(). The session's thread only.
struct AnalyticsSimSettings {
  DependencyStatus checkStatus = DependencyStatus::Available;  // what the dependency check yields
  bool checkThrows = false;                                    // starting the dependency check throws
  int checkExtraFrames = 0;     // frames the check takes beyond the end of the frame it started in
  bool logEventThrows = false;  // logging an event throws (the platform failing inside the call)

  static AnalyticsSimSettings* Instance();
  static void Restore() { *Instance() = {}; }
};

struct AnalyticsRecord {
  double time = 0;  // UTC seconds since the Unix epoch
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

// The simulated analytics platform of one World. A dependency check waits on its worker thread until
// the end of a frame (plus checkExtraFrames), when the main thread lets it complete and waits for its
// continuation: the check really completes off the main thread, yet at the same point of every run.
class AnalyticsSimulator : public AnalyticsService, public WorldSystem {
 public:
  AnalyticsSimulator();  // on the current World, whose data directory receives analytics.jsonl
  // A check still pending dies with the process: its continuation never runs.
  ~AnalyticsSimulator() override;

  void CheckAndFixDependenciesAsync(Continuation continuation) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(const std::string& name, const std::string& property) override;

  void LateFrame() override;

  // ---- the recorder
  const std::vector<AnalyticsRecord>& events() const { return events_; }
  const std::map<std::string, std::string>& userProperties() const { return userProperties_; }
  bool collectionEnabled() const { return collectionEnabled_; }
  size_t pendingChecks() const { return checks_.size(); }
  const std::filesystem::path& filePath() const { return file_.path(); }

 private:
  struct Check;
  void Accept(const std::string& name, std::vector<AnalyticsParameter> parameters);

  JsonLinesFile file_;
  std::vector<AnalyticsRecord> events_;
  std::map<std::string, std::string> userProperties_;
  bool collectionEnabled_ = true;
  std::vector<std::unique_ptr<Check>> checks_;
};

}  // namespace freeride
