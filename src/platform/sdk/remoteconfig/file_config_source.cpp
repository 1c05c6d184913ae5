#include "platform/sdk/remoteconfig/file_config_source.h"

#include <fstream>
#include <system_error>

namespace freeride {

bool ReadFileLimited(const std::filesystem::path& file, std::size_t limit, std::string* out,
                     std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = std::filesystem::exists(file, ec) ? "not a regular file" : "file not found";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the file";
    return false;
  }
  // Read one byte past the limit, so a file that grows while we read is still caught.
  std::string data(limit + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.bad()) {
    if (error) *error = "cannot read the file";
    return false;
  }
  data.resize(static_cast<size_t>(in.gcount()));
  if (data.size() > limit) {
    if (error) *error = "file too large";
    return false;
  }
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
  auto values = ParseConfigPayload(body, &r.error);
  if (!values) {
    r.error = file_.string() + ": " + r.error;
    return r;
  }
  r.ok = true;
  r.values = std::move(*values);
  return r;
}

}  // namespace freeride
