// The design-event analytics service: design events by identifier and error events with a severity.
// It is ready from the World's start, whoever sends first. The simulator records every accepted event in
// memory, on the trail and as JSON lines in the data directory (design-events.jsonl).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_types.h"
#include "platform/sdk/analytics/json_lines_file.h"

namespace freeride {

class DesignEventService {
 public:
  virtual ~DesignEventService() = default;
  virtual void NewDesignEvent(const std::string& eventId) = 0;
  virtual void NewErrorEvent(ErrorSeverity severity, const std::string& message) = 0;

  static DesignEventService* Instance();  // the current World's
};

// The current World's design-event service, called like the platform's static API. Main thread only.
class DesignEvents {
 public:
  static void NewDesignEvent(const std::string& eventId) {
    DesignEventService::Instance()->NewDesignEvent(eventId);
  }
  static void NewErrorEvent(ErrorSeverity severity, const std::string& message) {
    DesignEventService::Instance()->NewErrorEvent(severity, message);
  }
};

struct DesignRecord {
  enum class Kind { Design, Error };
  double time = 0;  // UTC seconds since the Unix epoch
  Kind kind = Kind::Design;
  std::string eventId;                                // design events
  ErrorSeverity severity = ErrorSeverity::Undefined;  // error events
  std::string message;                                // error events
};

class DesignEventSimulator : public DesignEventService, public WorldSystem {
 public:
  DesignEventSimulator();  // on the current World

  void NewDesignEvent(const std::string& eventId) override;
  void NewErrorEvent(ErrorSeverity severity, const std::string& message) override;

  const std::vector<DesignRecord>& events() const { return events_; }
  // The identifiers of the design events, in order (error events left out).
  std::vector<std::string> designIds() const;
  const std::filesystem::path& filePath() const { return file_.path(); }

 private:
  JsonLinesFile file_;
  std::vector<DesignRecord> events_;
};

}  // namespace freeride
