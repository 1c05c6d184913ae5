#include "platform/sdk/analytics/json_lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "platform/engine/log.h"

namespace freeride {

JsonLinesFile::JsonLinesFile(const std::filesystem::path& dir, std::string fileName) {
  if (!dir.empty()) path_ = dir / fileName;
}

JsonLinesFile::~JsonLinesFile() {
  if (fd_ >= 0) ::close(fd_);
}

void JsonLinesFile::Append(const nlohmann::ordered_json& record) {
  if (path_.empty() || failed_) return;
  auto fail = [this](const char* what) {
    failed_ = true;
    Log::Error("Could not {} {}: {}", what, path_.string(), std::strerror(errno));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  };
  if (fd_ < 0) {
    // No symlink following: the data directory is ours, a link planted in it is not.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return fail("open");
    if (::fchmod(fd_, 0600) != 0) return fail("restrict");
  }
  // Invalid UTF-8 in a name must not lose the record: replace it rather than throw.
  std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

namespace records {

std::string UtcTimestamp(double secondsSinceEpoch) {
  double whole = std::floor(secondsSinceEpoch);
  long long millis = std::llround((secondsSinceEpoch - whole) * 1000);
  auto secs = static_cast<time_t>(whole);
  if (millis >= 1000) {
    secs += 1;
    millis -= 1000;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

std::string ShortestNumber(double value) {
  return fmt::format("{}", value);
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace records
}  // namespace freeride
