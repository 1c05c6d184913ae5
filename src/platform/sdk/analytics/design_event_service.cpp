/*
 * Records design events and error events in one shared list, in call order, with a trail line and
 * a JSON line for each, where the record's kind tells the two apart.
 */
#include "platform/sdk/analytics/design_event_service.h"

#include "platform/engine/log.h"
#include "platform/engine/trail.h"

namespace freeride {

using records::OneLine;
using records::UtcTimestamp;

DesignEventService* DesignEventService::Instance() {
  return &World::Get().System<DesignEventSimulator>();
}

DesignEventSimulator::DesignEventSimulator() : file_(World::Get().dataDir(), "design-events.jsonl") {}

void DesignEventSimulator::NewDesignEvent(const std::string& eventId) {
  if (eventId.empty()) {
    Log::Warning("Design event without an identifier dropped");
    return;
  }
  // The kind is left at its default, Design, which designIds relies on.
  DesignRecord record;
  record.time = Time::UtcNow();
  record.eventId = eventId;
  Trail::Emit("design " + OneLine(eventId));
  file_.Append({{"time", UtcTimestamp(record.time)}, {"type", "design"}, {"name", eventId}});
  events_.push_back(std::move(record));
}

// Unlike a design event, an error with an empty message is still recorded. Its eventId stays
// empty.
void DesignEventSimulator::NewErrorEvent(ErrorSeverity severity, const std::string& message) {
  DesignRecord record;
  record.time = Time::UtcNow();
  record.kind = DesignRecord::Kind::Error;
  record.severity = severity;
  record.message = message;
  Trail::Emit(fmt::format("design-error {} {}", EnumName(severity), OneLine(message)));
  file_.Append({{"time", UtcTimestamp(record.time)},
                {"type", "error"},
                {"severity", EnumName(severity)},
                {"message", message}});
  events_.push_back(std::move(record));
}

// Builds a new list on each call: design "a", an error, then design "b" give "a", "b". An
// identifier sent twice appears twice.
std::vector<std::string> DesignEventSimulator::designIds() const {
  std::vector<std::string> ids;
  for (auto& e : events_)
    if (e.kind == DesignRecord::Kind::Design) ids.push_back(e.eventId);
  return ids;
}

}  // namespace freeride
