/*
 * Feeds material JSON through the library's parser and checks both what is kept and what is
 * reported. Parsing does not stop at a bad entry: the entry is left out, a message goes into the
 * caller's error vector, and the remaining entries still load. One test uses inline text with
 * deliberate mistakes, the other loads the game's own materials and then generates each built-in
 * texture.
 */
#include "platform/render/materials.h"

#include <gtest/gtest.h>

#include "platform/render/textures.h"

namespace freeride {
namespace {

TEST(MaterialsTest, GoodEntriesLoadAndEachBadOneIsNamedAndLeftOut) {
  std::vector<std::string> errors;
  auto lib = MaterialLibrary::Parse(R"({"materials": {
      "Paint": {"color": [0.8, 0.1, 0.1]},
      "Road": {"color": [1, 1, 1, 0.5], "texture": "roadLines", "textureScale": 0.125, "emission": [0, 0, 0.2]},
      "NoColor": {"texture": "grass"},
      "Bright": {"color": [2, 0, 0]},
      "Short": {"color": [1, 0]},
      "Tex": {"color": [1, 1, 1], "texture": "marble"},
      "Scale": {"color": [1, 1, 1], "textureScale": 0},
      "Typo": {"color": [1, 1, 1], "colour": [1, 1, 1]},
      "NotAnObject": 3}})",
                                    "materials.json", &errors);
  ASSERT_NE(lib.Find("Paint"), nullptr);
  EXPECT_EQ(lib.Find("Paint")->color, (Color{0.8f, 0.1f, 0.1f, 1}));
  const Material* road = lib.Find("Road");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->texture, "roadLines");
  EXPECT_FLOAT_EQ(road->textureScale, 0.125f);
  EXPECT_FLOAT_EQ(road->color.a, 0.5f);
  EXPECT_FLOAT_EQ(road->emission.b, 0.2f);
  // Nine entries go in and seven are faulty, so only Paint and Road remain.
  EXPECT_EQ(lib.size(), 2u);

  const std::vector<std::string> expected = {
      "materials.json: material 'Bright': color: expected [r, g, b] or [r, g, b, a], each 0 to 1",
      "materials.json: material 'NoColor': color: missing",
      "materials.json: material 'NotAnObject': expected an object",
      "materials.json: material 'Scale': textureScale: expected a number above 0",
      "materials.json: material 'Short': color: expected [r, g, b] or [r, g, b, a], each 0 to 1",
      "materials.json: material 'Tex': texture: unknown texture 'marble' (known: asphalt, grass, dirt, "
      "checker, "
      "roadLines, concrete, brick)",
      "materials.json: material 'Typo': unknown key 'colour'",
  };
  // The whole vector is compared, so order matters: messages come sorted by material name, not in
  // the order of the JSON text, where NoColor stands before Bright.
  EXPECT_EQ(errors, expected);

  // Emptied first, so that the seven messages above cannot mix with the single one expected next.
  errors.clear();
  EXPECT_EQ(MaterialLibrary::Parse("{nope", "m.json", &errors).size(), 0u);
  EXPECT_EQ(errors, std::vector<std::string>{"m.json: not valid JSON"});
}

// The shipped file loads without a problem, and every texture it names exists.
TEST(MaterialsTest, TheGamesMaterialsLoadCleanly) {
  std::vector<std::string> errors;
  auto lib = MaterialLibrary::Load(std::filesystem::path(FREERIDE_ASSETS_DIR) / "materials.json", &errors);
  // The streamed front() is evaluated only when the check fails, and then the vector has an
  // element.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_GT(lib.size(), 10u);
  for (auto& name : GeneratedTextureNames()) {
    auto img = GenerateTexture(name);
    ASSERT_TRUE(img) << name;
    // Four bytes per pixel with no row padding.
    EXPECT_EQ(img->rgba.size(), static_cast<size_t>(img->width * img->height * 4)) << name;
  }
}

}  // namespace
}  // namespace freeride
