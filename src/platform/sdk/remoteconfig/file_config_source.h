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

enum class FileLinks { Follow, Refuse };

// Reads at most `limit` bytes of a regular file; false with a reason when it is missing, unreadable,
// larger, not a regular file (a named pipe is refused, never waited on) or, with FileLinks::Refuse, a
// symbolic link.
bool ReadFileLimited(const std::filesystem::path& file, std::size_t limit, std::string* out,
                     std::string* error, FileLinks links = FileLinks::Follow);

}  // namespace freeride
