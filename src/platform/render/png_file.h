// Screenshots on disk: a PNG appears whole under its name or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace freeride {

// Writes RGBA pixels (top row first) as a PNG: into a temporary file beside `file`, every write and the
// close checked, then renamed over `file` (which replaces a link there rather than following it). False
// with the reason when any step fails (a full disk, a read-only folder); nothing is left behind then.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error);

}  // namespace freeride
