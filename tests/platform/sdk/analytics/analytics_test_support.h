// Shared by the analytics service and wrapper tests.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <string>
#include <vector>
#include "platform/engine/temp_dir.h"

#include <nlohmann/json.hpp>

namespace freeride::analytics_test {

using freeride::TempDir;

// Every line of a JSON-lines file, parsed; an unparsable line fails the parse with an exception.
inline std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

inline unsigned FileMode(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

}  // namespace freeride::analytics_test
