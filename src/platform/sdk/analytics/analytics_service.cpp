/*
 * Turns analytics calls into records and runs the simulated dependency check on a worker thread.
 * Each LogEvent overload funnels into Accept, which writes the trail, then the JSON lines file,
 * then the in-memory list. A check starts its worker at once, but the worker sleeps until
 * LateFrame releases it or the destructor cancels it; both go through Check::Finish, which joins
 * the thread. Behaviour switches are read from AnalyticsSimSettings at the time of each call.
 */
#include "platform/sdk/analytics/analytics_service.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/trail.h"

namespace freeride {

using records::OneLine;
using records::ShortestNumber;
using records::UtcTimestamp;

AnalyticsService* AnalyticsService::Instance() {
  return &World::Get().System<AnalyticsSimulator>();
}

AnalyticsSimSettings* AnalyticsSimSettings::Instance() {
  return &OutsideWorld::Current().Get<AnalyticsSimSettings>();
}

namespace {
// The trail's text drops the type: the string "5" and the integer 5 both read 5. The JSON line in
// Accept keeps them apart.
std::string ValueText(const AnalyticsParameter& p) {
  if (auto* s = std::get_if<std::string>(&p.value)) return *s;
  if (auto* i = std::get_if<long long>(&p.value)) return std::to_string(*i);
  return ShortestNumber(std::get<double>(p.value));
}
}  // namespace

// One pending dependency check: its worker waits for the main thread's go (or for the end of the process).
struct AnalyticsSimulator::Check {
  std::mutex mutex;
  std::condition_variable cv;
  bool go = false;
  bool cancelled = false;
  int framesLeft = 0;
  std::thread worker;

  // Sets one of the two flags and waits for the worker to end. The lock is released before the
  // join because the worker needs the mutex to wake from its wait.
  void Finish(bool cancel) {
    {
      std::lock_guard lock(mutex);
      (cancel ? cancelled : go) = true;
    }
    cv.notify_all();
    if (worker.joinable()) worker.join();
  }
};

AnalyticsSimulator::AnalyticsSimulator() : file_(World::Get().dataDir(), "analytics.jsonl") {}

AnalyticsSimulator::~AnalyticsSimulator() {
  for (auto& c : checks_) c->Finish(/*cancel=*/true);
}

void AnalyticsSimulator::CheckAndFixDependenciesAsync(Continuation continuation) {
  const auto& settings = *AnalyticsSimSettings::Instance();
  if (settings.checkThrows) throw std::runtime_error("the analytics dependency check could not be started");
  auto check = std::make_unique<Check>();
  check->framesLeft = std::max(0, settings.checkExtraFrames);
  Check* c = check.get();
  // Copied now, so a later change of the settings does not alter a check already under way.
  DependencyStatus status = settings.checkStatus;
  c->worker = World::StartThread([c, status, fn = std::move(continuation)] {
    {
      std::unique_lock lock(c->mutex);
      // The predicate also covers a flag set before the worker gets here, when the notification
      // would find nobody waiting.
      c->cv.wait(lock, [c] { return c->go || c->cancelled; });
      if (c->cancelled) return;
    }
    try {
      if (fn) fn(status);
    } catch (const std::exception& e) {
      // Logging is handed to the main thread; the text is copied because the exception is gone by
      // the time the posted task runs.
      MainThread::Post([what = std::string(e.what())] {
        Log::Error("Analytics dependency check continuation failed: {}", what);
      });
    } catch (...) {
      MainThread::Post([] { Log::Error("Analytics dependency check continuation failed"); });
    }
  });
  checks_.push_back(std::move(check));
}

void AnalyticsSimulator::LateFrame() {
  // Completes every check that is due and waits for its continuation, so the flags it sets are in place
  // before the next frame begins.
  std::erase_if(checks_, [](std::unique_ptr<Check>& c) {
    // With framesLeft at 2, two calls keep the check (2, then 1) and the third, finding 0,
    // releases it. The main thread blocks in Finish, so a continuation that waited for the main
    // thread would hang both.
    if (c->framesLeft-- > 0) return false;
    c->Finish(/*cancel=*/false);
    return true;
  });
}

void AnalyticsSimulator::SetAnalyticsCollectionEnabled(bool enabled) {
  collectionEnabled_ = enabled;
}

void AnalyticsSimulator::LogEvent(const std::string& name) {
  Accept(name, {});
}

void AnalyticsSimulator::LogEvent(const std::string& name, const std::string& parameterName,
                                  const std::string& parameterValue) {
  Accept(name, {AnalyticsParameter(parameterName, parameterValue)});
}

void AnalyticsSimulator::LogEvent(const std::string& name,
                                  const std::vector<AnalyticsParameter>& parameters) {
  Accept(name, parameters);
}

// The throw switch comes first, so it takes effect even with collection off.
void AnalyticsSimulator::Accept(const std::string& name, std::vector<AnalyticsParameter> parameters) {
  if (AnalyticsSimSettings::Instance()->logEventThrows)
    throw std::runtime_error("the analytics platform failed to log '" + name + "'");
  // With collection off the platform keeps nothing, as the real one does.
  if (!collectionEnabled_) return;
  if (name.empty()) {
    Log::Warning("Analytics event without a name dropped");
    return;
  }
  AnalyticsRecord record{Time::UtcNow(), name, std::move(parameters)};

  std::string line = "analytics " + OneLine(record.name);
  for (auto& p : record.parameters) line += fmt::format(" {}={}", OneLine(p.name), OneLine(ValueText(p)));
  Trail::Emit(line);

  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // Visiting the variant keeps numbers as JSON numbers. A name given twice keeps only its last
  // value here, while the trail and the record hold both.
  for (auto& p : record.parameters) std::visit([&](auto& v) { params[p.name] = v; }, p.value);
  file_.Append({{"time", UtcTimestamp(record.time)}, {"name", record.name}, {"parameters", params}});
  events_.push_back(std::move(record));
}

void AnalyticsSimulator::SetUserProperty(const std::string& name, const std::string& property) {
  if (!collectionEnabled_ || name.empty()) return;
  // Memory holds the latest value per name; the file gains a line for every call.
  userProperties_[name] = property;
  file_.Append({{"time", UtcTimestamp(Time::UtcNow())}, {"user_property", name}, {"value", property}});
}

}  // namespace freeride
