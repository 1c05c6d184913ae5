// A report file opened (not emptied) before a long run, so that a path that cannot be written fails at
// once rather than after every session; a file made for a run that then fails is removed again.
#pragma once

#include <filesystem>
#include <string>

namespace freeride {

class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();
  bool Open(const std::filesystem::path& path, std::string* why);
  // Replaces what the file holds with `text`; false when it could not be written in full.
  bool Write(const std::string& text);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool created_ = false, written_ = false;
};

}  // namespace freeride
