/*
 * Reads a whole local file under a size limit and serves it as remote config values. Fetch passes
 * the text from ReadFileLimited to ParseConfigPayload and reports success only when both steps
 * worked, with the file's path put before any error. Nothing is kept between fetches but the path.
 */
#include "platform/sdk/remoteconfig/file_config_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace freeride {

bool ReadFileLimited(const std::filesystem::path& file, std::size_t limit, std::string* out,
                     std::string* error, FileLinks links) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the fstat
  // check then refuses it.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == FileLinks::Refuse ? O_NOFOLLOW : 0);
  int fd = ::open(file.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT) return fail("file not found");
    if (errno == ELOOP && links == FileLinks::Refuse) return fail("a symbolic link, not followed");
    return fail(std::string("cannot open the file: ") + std::strerror(errno));
  }
  struct stat st {};
  // The open descriptor is checked, not the path, so the file tested is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // Read one byte past the limit, so a file that grows while we read is still caught.
  std::string data(limit + 1, '\0');
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("cannot read the file");
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // With a limit of 10 the buffer holds 11 bytes, and done == 11 means too large. *out is
  // untouched on every failure.
  if (done > limit) return fail("file too large");
  data.resize(done);
  *out = std::move(data);
  return true;
}

FetchResult FileConfigSource::Fetch(const UserAttributes&, const AppAttributes&) {
  FetchResult r;
  std::string body;
  if (!ReadFileLimited(file_, kMaxConfigPayloadBytes, &body, &r.error)) {
    r.error = file_.string() + ": " + r.error;
    return r;
  }
  auto values = ParseConfigPayload(body, "file", &r.error);
  if (!values) {
    r.error = file_.string() + ": " + r.error;
    return r;
  }
  r.ok = true;
  r.values = std::move(*values);
  r.body = std::move(body);
  return r;
}

}  // namespace freeride
