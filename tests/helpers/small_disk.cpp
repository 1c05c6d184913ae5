/*
 * Mounts a size-limited tmpfs over a temporary directory, and can switch it to read-only and back.
 * Failures don't throw: the reason is kept in unavailable_.
 */
#include "helpers/small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace freeride::test {

SmallDisk::SmallDisk(std::size_t bytes) : dir_("freeride-disk"), bytes_(bytes) {
  if (::geteuid() != 0) {
    unavailable_ = "mounting a small file system needs root";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes_) + ",mode=0700";
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    unavailable_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH unhooks the mount even while files on it are open; dir_ is destroyed only
  // afterwards.
  if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallDisk::SetReadOnly(bool readOnly) {
  const std::string options = "size=" + std::to_string(bytes_);
  unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", flags, options.c_str()) == 0) return true;
  unavailable_ = std::string("cannot remount: ") + std::strerror(errno);
  return false;
}

}  // namespace freeride::test
