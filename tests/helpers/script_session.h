// A booted session with a data directory of its own, for tests that run script lines and then look
// inside the World; the directory goes when the session does.
#pragma once

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/script.h"
#include "app/session.h"

namespace freeride::test {

class ScriptSession {
 public:
  explicit ScriptSession(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / fmt::format("freeride-{}-{}", name, getpid())) {
    std::filesystem::remove_all(dir_);
    SessionOptions options;
    options.dataDir = dir_;
    session_ = std::make_unique<Session>(options);
    session_->Boot();
  }
  ~ScriptSession() {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }
  ScriptSession(const ScriptSession&) = delete;
  ScriptSession& operator=(const ScriptSession&) = delete;

  void Run(const std::string& text) {
    for (const ScriptLine& line : ParseScript(text)) session_->Execute(line);
  }
  World& world() { return session_->world(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Session> session_;
};

}  // namespace freeride::test
