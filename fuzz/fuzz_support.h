// Shared by the fuzz targets: a private scratch directory in memory where the machine has one, file
// writes, and a check that stops the run with a message when an invariant breaks.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/engine/log.h"

namespace freeride::fuzz {

// FREERIDE_FUZZ_LOG=1 shows the game's log lines on stderr, for looking into one input.
inline void Init() {
  if (const char* v = std::getenv("FREERIDE_FUZZ_LOG"); v && *v == '1') Log::EnableConsole(true);
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// An invariant that does not hold is a finding like a crash: print it and abort so libFuzzer keeps the
// input.
#define FUZZ_CHECK(cond, ...)                                   \
  do {                                                          \
    if (!(cond)) {                                              \
      std::fprintf(stderr, "fuzz check failed: %s\n  ", #cond); \
      std::fprintf(stderr, __VA_ARGS__);                        \
      std::fprintf(stderr, "\n");                               \
      std::abort();                                             \
    }                                                           \
  } while (0)

// One directory per fuzzing process, removed at exit. /dev/shm keeps the file work off the disk.
class ScratchDir {
 public:
  explicit ScratchDir(const char* name) {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string("freeride-fuzz-") + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
    owner_ = getpid();
  }
  ~ScratchDir() {
    // libFuzzer's -fork children inherit statics; only the process that made the directory removes it.
    if (getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Empties the directory (an input must not see the files of the one before).
  void Clear() const {
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(entry, ec);
  }

 private:
  std::filesystem::path path_;
  pid_t owner_;
};

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::abort();
  }
}

}  // namespace freeride::fuzz
