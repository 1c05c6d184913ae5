#include "platform/sdk/analytics/json_lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/engine/log.h"

namespace freeride {

JsonLinesFile::JsonLinesFile(const std::filesystem::path& dir, std::string fileName) {
  if (!dir.empty()) path_ = dir / fileName;
}

JsonLinesFile::~JsonLinesFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Cuts the file back to the end of its last complete line: a process killed in the middle of a write
// leaves a torn line that the next record would otherwise be glued to.
bool CutTornTail(int fd, off_t size) {
  off_t end = size;
  char buffer[4096];
  while (end > 0) {
    off_t from = std::max<off_t>(0, end - static_cast<off_t>(sizeof buffer));
    ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - from), from);
    if (n != end - from) return false;
    const void* newline = ::memrchr(buffer, '\n', static_cast<size_t>(n));
    if (newline) {
      end = from + (static_cast<const char*>(newline) - buffer) + 1;
      break;
    }
    end = from;
  }
  return end == size || ::ftruncate(fd, end) == 0;
}

}  // namespace

void JsonLinesFile::Append(const nlohmann::ordered_json& record) {
  if (path_.empty() || failed_) return;
  auto fail = [this](const char* what, std::string_view why) {
    failed_ = true;
    Log::Error("Could not {} {}: {}", what, path_.string(), why);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  };
  struct stat st {};
  if (fd_ < 0) {
    // No symlink following: the data directory is ours, a link planted in it is not. No waiting either:
    // a named pipe in its place would block the open until something reads it.
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return fail("open", std::strerror(errno));
    if (::fstat(fd_, &st) != 0) return fail("open", std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("use", "not a regular file");
    // Another name for the same file (a hard link) would take every record, and the mode change.
    if (st.st_nlink > 1) return fail("use", "a file with other names (hard links)");
    if (::fcntl(fd_, F_SETFL, O_APPEND) != 0 || ::fchmod(fd_, 0600) != 0)
      return fail("restrict", std::strerror(errno));
    if (!CutTornTail(fd_, st.st_size)) return fail("repair", std::strerror(errno));
  }
  if (::fstat(fd_, &st) != 0) return fail("write", std::strerror(errno));
  const off_t start = st.st_size;
  // Invalid UTF-8 in a name must not lose the record: replace it rather than throw.
  std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Half a line would be glued to the next session's first record.
      std::string why = std::strerror(errno);
      if (p != line.data() && ::ftruncate(fd_, start) != 0) why += "; a torn line is left";
      return fail("write", why);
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
