/*
 * Reads named materials from JSON text and looks them up by name. Load hands the file's text to
 * Parse, which checks the outer shape and passes each entry to ReadMaterial. A bad entry throws
 * EntryError, which Parse catches and reports, so one mistake costs that material and the rest
 * still load.
 */
#include "platform/render/materials.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/render/textures.h"

namespace freeride {
namespace {

struct EntryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Color ReadColor(const nlohmann::json& j, const char* key) {
  bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
  // Stops at the first bad component, and `ok` starts false for a wrong type or length, so no
  // element is read before the shape is known.
  for (size_t i = 0; ok && i < j.size(); ++i)
    ok = j[i].is_number() && j[i].get<double>() >= 0 && j[i].get<double>() <= 1;
  if (!ok) throw EntryError(fmt::format("{}: expected [r, g, b] or [r, g, b, a], each 0 to 1", key));
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
}

Material ReadMaterial(const nlohmann::json& j) {
  if (!j.is_object()) throw EntryError("expected an object");
  if (!j.contains("color")) throw EntryError("color: missing");
  Material m;
  for (auto& [key, value] : j.items()) {
    if (key == "color") {
      m.color = ReadColor(value, "color");
    } else if (key == "emission") {
      m.emission = ReadColor(value, "emission");
    } else if (key == "texture") {
      if (!value.is_string()) throw EntryError("texture: expected a name");
      m.texture = value.get<std::string>();
      // An empty name skips the lookup and is accepted as it stands.
      if (!m.texture.empty() && !IsGeneratedTexture(m.texture))
        throw EntryError(fmt::format("texture: unknown texture '{}' (known: {})", m.texture,
                                     fmt::join(GeneratedTextureNames(), ", ")));
    } else if (key == "textureScale") {
      // Written as !(x > 0) so that NaN fails too; isfinite then rules out infinity.
      if (!value.is_number() || !(value.get<double>() > 0) || !std::isfinite(value.get<double>()))
        throw EntryError("textureScale: expected a number above 0");
      m.textureScale = value.get<float>();
    } else {
      throw EntryError(fmt::format("unknown key '{}'", key));
    }
  }
  return m;
}

}  // namespace

// An unreadable file yields an empty library and, when `errors` is given, one message with the
// full path; Parse's messages carry only the file name.
MaterialLibrary MaterialLibrary::Load(const std::filesystem::path& file, std::vector<std::string>* errors) {
  std::ifstream in(file);
  if (!in) {
    if (errors) errors->push_back(file.string() + ": cannot read the materials");
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.filename().string(), errors);
}

MaterialLibrary MaterialLibrary::Parse(const std::string& text, const std::string& fileName,
                                       std::vector<std::string>* errors) {
  MaterialLibrary lib;
  auto report = [&](const std::string& what) {
    if (errors) errors->push_back(fileName + ": " + what);
  };
  // With exceptions switched off, malformed text comes back as a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    report("not valid JSON");
    return lib;
  }
  if (!doc.is_object() || !doc.contains("materials") || !doc["materials"].is_object()) {
    report("expected {\"materials\": {NAME: {...}}}");
    return lib;
  }
  for (auto& [name, entry] : doc["materials"].items()) {
    try {
      // The right side is evaluated first, so an entry that throws leaves no default material
      // under its name.
      lib.materials_[name] = ReadMaterial(entry);
    } catch (const EntryError& e) {
      report(fmt::format("material '{}': {}", name, e.what()));
    }
  }
  return lib;
}

// Null for an unknown name, including an entry Parse rejected. The pointer leads into the
// library's own storage, so it must not outlive the library.
const Material* MaterialLibrary::Find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : &it->second;
}

}  // namespace freeride
