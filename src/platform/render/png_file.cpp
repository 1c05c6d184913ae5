/*
 * Encodes pixels into a temporary file and renames it to the wanted name once everything has
 * succeeded. The encoder hands its bytes to WriteAll, which records the first failure in Output
 * for WritePng to check afterwards.
 */
#include "platform/render/png_file.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace freeride {
namespace {

struct Output {
  int fd = -1;
  int error = 0;  // the first failed write's errno
};

void WriteAll(void* context, void* data, int size) {
  auto& out = *static_cast<Output*>(context);
  const char* at = static_cast<const char*>(data);
  // After a failure, further calls write nothing and the first error is kept.
  while (size > 0 && out.error == 0) {
    ssize_t n = ::write(out.fd, at, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no bytes counts as a full disk; otherwise the loop could spin forever.
    if (n <= 0) {
      out.error = n < 0 ? errno : ENOSPC;
      return;
    }
    at += n;
    size -= static_cast<int>(n);
  }
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = file.string() + ": cannot write the PNG (" + why + ")";
    return false;
  };
  std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  // In the same folder, so the rename stays on one filesystem. mkostemp replaces the X's in this
  // string, which the rename then uses.
  std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  Output out;
  out.fd = ::mkostemp(temp.data(), O_CLOEXEC);  // a fresh name of its own: never a link or another's file
  if (out.fd < 0) return fail(std::strerror(errno));
  ::fchmod(out.fd, 0644);
  bool encoded = stbi_write_png_to_func(WriteAll, &out, width, height, 4, rgba.data(), width * 4) != 0;
  int closed = ::close(out.fd);
  // Tested in order: the rename is reached only after encoding, writing and closing have all
  // succeeded.
  std::string why = !encoded                                    ? "cannot encode it"
                    : out.error                                 ? std::strerror(out.error)
                    : closed != 0                               ? std::strerror(errno)
                    : ::rename(temp.c_str(), file.c_str()) != 0 ? std::strerror(errno)
                                                                : "";
  if (why.empty()) return true;
  ::unlink(temp.c_str());
  return fail(why);
}

}  // namespace freeride
