// A scratch directory for the simulator's tests, and the configuration the game ships with.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace freeride::test {

// Owns a uniquely named directory that lives as long as the object; not copyable, since two owners
// would both delete it.
class SimScratch {
 public:
  SimScratch() {
    // mkdtemp overwrites the X's in place, hence a mutable string that becomes the path.
    std::string templ = (std::filesystem::temp_directory_path() / "freeride-simtest-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
    path_ = templ;
  }
  ~SimScratch() {
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SimScratch(const SimScratch&) = delete;
  SimScratch& operator=(const SimScratch&) = delete;
  std::filesystem::path Write(const std::string& name, const nlohmann::json& j) const {
    // The temporary stream closes at the end of this statement, so the file is flushed before its
    // path is returned.
    std::ofstream(path_ / name) << j.dump(2);
    return path_ / name;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline nlohmann::json ShippedRemoteConfig() {
  std::ifstream in(std::filesystem::path(FREERIDE_ASSETS_DIR) / "remote-config.json");
  return nlohmann::json::parse(in);
}

}  // namespace freeride::test
