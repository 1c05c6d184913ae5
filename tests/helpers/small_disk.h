// A file system of its own for a test: a small tmpfs mounted on a fresh directory, to fill up or to make
// read-only. Mounting needs root (as root, file modes do not stop writes, so a read-only mount is the one
// way to refuse them); elsewhere `unavailable()` says why and the test skips.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/engine/temp_dir.h"

namespace freeride::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();  // unmounts, also when the test failed half way
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when mounted; otherwise why not.
  const std::string& unavailable() const { return unavailable_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  // Remounts read-only or writable again; false (with the reason in unavailable()) when it failed.
  bool SetReadOnly(bool readOnly);

 private:
  TempDir dir_;
  std::size_t bytes_;
  bool mounted_ = false;
  std::string unavailable_;
};

}  // namespace freeride::test
