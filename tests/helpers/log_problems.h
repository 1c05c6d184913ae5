// Collects every warning and error logged while it lives: what a test expects none of, or exactly some.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/log.h"

namespace freeride {

class LogProblems {
 public:
  LogProblems() {
    sink_ = Log::AddSink([this](LogLevel level, std::string_view m) {
      if (level != LogLevel::Info) lines.emplace_back(m);
    });
  }
  ~LogProblems() { Log::RemoveSink(sink_); }
  LogProblems(const LogProblems&) = delete;
  LogProblems& operator=(const LogProblems&) = delete;

  std::vector<std::string> lines;

 private:
  int sink_ = 0;
};

}  // namespace freeride
