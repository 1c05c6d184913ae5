/*
 * Holds a report's descriptor from before a run until its text is written. Open takes the path
 * without emptying it, Write truncates and streams the text through a buffer, and the destructor
 * closes and may remove the file. Write needs a successful Open first.
 */
#include "app/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <streambuf>

namespace freeride {

namespace {

// An ostream over a file descriptor: the report file.
class FdBuf : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd) { setp(buf_, buf_ + sizeof buf_); }
  ~FdBuf() override { sync(); }

 protected:
  int overflow(int c) override {
    if (sync() != 0) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return c == traits_type::eof() ? 0 : c;
  }
  int sync() override {
    char* p = pbase();
    while (p < pptr()) {
      ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      p += n;
    }
    setp(buf_, buf_ + sizeof buf_);
    return 0;
  }

 private:
  int fd_;
  char buf_[8192];
};

}  // namespace

ReportFile::~ReportFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  if (created_ && !written_) ::unlink(path_.c_str());
}

bool ReportFile::Open(const std::filesystem::path& path, std::string* why) {
  path_ = path;
  // O_EXCL succeeds only when this call makes the file, which is how created_ is known; an
  // existing file is opened on the second try, without O_TRUNC, so its contents last until Write.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) *why = std::strerror(errno);
  return fd_ >= 0;
}

bool ReportFile::Write(const std::string& text) {
  if (::ftruncate(fd_, 0) != 0) return false;
  FdBuf buf(fd_);
  std::ostream os(&buf);
  os << text << std::flush;
  // A failed write shows up here: sync's -1 makes the flush set badbit.
  written_ = static_cast<bool>(os);
  return written_;
}

}  // namespace freeride
