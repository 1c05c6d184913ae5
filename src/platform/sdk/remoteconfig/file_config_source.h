// Remote values from a JSON file on this machine: a stand-in service for tools and offline tests. The file
// is read at every fetch, so an edited file is picked up by the next one.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sdk/remoteconfig/remote_config_source.h"

namespace freeride {

class FileConfigSource : public RemoteConfigSource {
 public:
  explicit FileConfigSource(std::filesystem::path file) : file_(std::move(file)) {}
  std::string Describe() const override { return "file " + file_.string(); }
  SourceResult SignIn() override { return SourceResult::Ok(); }
  FetchResult Fetch(const UserAttributes& user, const AppAttributes& app) override;

 private:
  std::filesystem::path file_;
};

// Reads at most `limit` bytes of a file; false with a reason when it is missing, unreadable or larger.
bool ReadFileLimited(const std::filesystem::path& file, std::size_t limit, std::string* out,
                     std::string* error);

}  // namespace freeride
