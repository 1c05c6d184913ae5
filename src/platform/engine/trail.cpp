/*
 * Passes each trail line to the sinks registered in the calling thread's outside world, in the
 * order they were added. TrailCapture is such a sink, storing copies of the lines from
 * construction to destruction.
 */
#include "platform/engine/trail.h"

#include <map>
#include <mutex>

#include "platform/engine/outside_world.h"

namespace freeride {
namespace {
struct Sinks {
  std::mutex mutex;
  std::map<int, Trail::Sink> sinks;
  int next = 1;
};
// The calling thread's outside world's: each session's trail is its own.
Sinks& TheSinks() {
  return OutsideWorld::Current().Get<Sinks>();
}
}  // namespace

void Trail::Emit(std::string_view line) {
  auto& s = TheSinks();
  std::lock_guard lock(s.mutex);
  // Sinks run under the lock, so a sink must not emit, add or remove: the mutex is not recursive.
  for (auto& [id, sink] : s.sinks) sink(line);
}

int Trail::AddSink(Sink sink) {
  auto& s = TheSinks();
  std::lock_guard lock(s.mutex);
  int id = s.next++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Trail::RemoveSink(int id) {
  auto& s = TheSinks();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

// The sink captures this, so the object must stay at its address.
TrailCapture::TrailCapture()
    : sink_(Trail::AddSink([this](std::string_view l) { lines_.emplace_back(l); })) {}
TrailCapture::~TrailCapture() {
  Trail::RemoveSink(sink_);
}

bool TrailCapture::Contains(std::string_view line) const {
  for (auto& l : lines_)
    if (l == line) return true;
  return false;
}

size_t TrailCapture::CountPrefix(std::string_view prefix) const {
  size_t n = 0;
  for (auto& l : lines_) n += l.starts_with(prefix);
  return n;
}

}  // namespace freeride
