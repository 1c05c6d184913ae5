// The trail: every observable effect of a session, one line each, in order ("scene Menu",
// "analytics selected_car_1", "ad mediation rewarded show", "url market://…"). The host prints it;
// tests capture it. Log lines join it through the host's log sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace freeride {

class Trail {
 public:
  using Sink = std::function<void(std::string_view)>;
  static void Emit(std::string_view line);  // thread-safe
  // Sinks belong to the calling thread's outside world, as the log's do.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

// Collects trail lines while alive.
class TrailCapture {
 public:
  TrailCapture();
  ~TrailCapture();
  TrailCapture(const TrailCapture&) = delete;
  TrailCapture& operator=(const TrailCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view line) const;
  size_t CountPrefix(std::string_view prefix) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  int sink_;
};

}  // namespace freeride
