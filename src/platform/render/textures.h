// Textures the game's materials use, generated from code by name (no image files to ship). Each tiles
// seamlessly; materials tint them with their colour and repeat them `textureScale` times per metre.
//
// roadLines is laid out for a road plane whose textureScale is 1/width: the dashed centre line falls on
// the road's centre and a solid line runs just inside each edge (across x, along z).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace freeride {

struct TextureImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from v = 0 up
};

const std::vector<std::string>& GeneratedTextureNames();
bool IsGeneratedTexture(const std::string& name);
std::optional<TextureImage> GenerateTexture(const std::string& name);

}  // namespace freeride
