// Named materials from assets/materials.json, and how a renderer's material name and inline values
// become what is drawn.
//
//   {"materials": {"CarPaintRed": {"color": [0.8, 0.1, 0.1], "texture": "", "textureScale": 1,
//                                  "emission": [0, 0, 0]}}}
//
// Every key but "color" is optional. A bad entry is reported and left out; the others still load.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace freeride {

struct Material {
  Color color = Color::white();
  std::string texture;     // a generated texture's name (see textures.h); empty for none
  float textureScale = 1;  // repeats per metre
  Color emission{0, 0, 0, 1};
};

class MaterialLibrary {
 public:
  // Reads the file; problems (an unreadable file, bad JSON, bad entries) are appended to `errors`, each
  // naming the file and the material.
  static MaterialLibrary Load(const std::filesystem::path& file, std::vector<std::string>* errors);
  static MaterialLibrary Parse(const std::string& text, const std::string& fileName,
                               std::vector<std::string>* errors);

  const Material* Find(const std::string& name) const;
  size_t size() const { return materials_.size(); }

 private:
  std::map<std::string, Material, std::less<>> materials_;
};

}  // namespace freeride
