// The simulated services' record files: one JSON object a line, appended in the data directory.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace freeride {

class JsonLinesFile {
 public:
  // With an empty directory nothing is ever written. The file is opened at the first record and created
  // readable by its owner only: analytics records are the player's data.
  JsonLinesFile(const std::filesystem::path& dir, std::string fileName);
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  // Appends `record` as one line. A file that cannot be written (not a regular file, a full disk) logs
  // one error and is given up on; the records stay in memory. A failed write is cut back to the last
  // complete line, and so is a torn line found when the file is opened.
  void Append(const nlohmann::ordered_json& record);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool failed_ = false;
};

namespace records {

// "2027-01-01T00:00:01.250Z" for seconds since the Unix epoch.
std::string UtcTimestamp(double secondsSinceEpoch);

// The shortest text that reads back as the same double ("1", "0.25", "1e-06").
std::string ShortestNumber(double value);

// `text` for a trail line: line breaks (an authored name may hold one) become blanks.
std::string OneLine(std::string_view text);

}  // namespace records
}  // namespace freeride
