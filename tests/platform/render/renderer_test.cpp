// The renderer on SDL's offscreen driver and Mesa: a few scenes whose pixels show whether the camera,
// the sky, the sun, culling and instancing work.
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers/allocation_counter.h"
#include "platform/physics/registration.h"
#include "platform/render/registration.h"
#include "platform/render/shader_program.h"
#include "platform/scene/registration.h"
#include "platform/window/window.h"

namespace freeride {
namespace {

constexpr int kW = 320, kH = 180;

// The camera at (0, 1, -6) looks along +Z at a red box at (0, 1, 0) standing on a green plane, under a
// blue-topped sky.
std::string Scene(const std::string& extraObjects) {
  return R"({"objects": [
  {"name": "Main Camera", "position": [0, 1, -6], "components": [
    {"type": "Camera", "isMain": true, "fieldOfView": 60, "skyTopColor": [0.1, 0.3, 0.9],
     "skyHorizonColor": [0.7, 0.8, 0.95]}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
  {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": {"primitive": "plane", "size": [200, 0, 200]},
    "color": [0.2, 0.6, 0.2]}]},
  {"name": "Box", "position": [0, 1, 0], "components": [{"type": "MeshRenderer",
    "mesh": {"primitive": "box", "size": [2, 2, 2]}, "color": [0.9, 0.1, 0.1]}]})" +
         extraObjects + "]}";
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterRenderComponents(*ComponentRegistry::Instance());
    RegisterSceneComponents(*ComponentRegistry::Instance());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window = Window::Open({kW, kH, true}, &error);
    ASSERT_NE(window, nullptr) << error;
    renderer = Renderer::Create(FREERIDE_ASSETS_DIR, &error);
    ASSERT_NE(renderer, nullptr) << error;
  }
  struct Pixel {
    int r, g, b, a;
  };
  Pixel At(int x, int y) {  // y from the top, as in the PNG
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Draw(World& world) {
    renderer->DrawFrame(&world, kW, kH, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(pixels, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<uint8_t> pixels;
};

TEST_F(RendererTest, BoxSkyAndGroundWhereTheCameraSeesThem) {
  World world;
  world.LoadSceneFromJson("Test", Scene(""), "Test.json");
  Draw(world);
  Pixel box = At(kW / 2, kH / 2), sky = At(kW / 2, 2), ground = At(kW / 2, kH - 3), side = At(8, kH / 2 - 20);
  EXPECT_GT(box.r, 2 * box.g) << "the box's face, lit by the sun";
  EXPECT_GT(box.r, 90);
  EXPECT_GT(sky.b, sky.r + 40) << "the sky's top";
  EXPECT_GT(ground.g, ground.r + 20);
  EXPECT_GT(ground.g, ground.b + 20);
  EXPECT_GT(side.b, side.r) << "sky near the horizon beside the box";
  EXPECT_EQ(box.a, 255);
}

TEST_F(RendererTest, ObjectsBehindTheCameraAreCulledAndRepeatsShareADrawCall) {
  World one;
  one.LoadSceneFromJson("Test", Scene(""), "Test.json");
  Draw(one);
  int baseCalls = renderer->stats().drawCalls;
  EXPECT_EQ(renderer->stats().objects, 2);

  std::string more;
  for (int i = 0; i < 20; ++i)
    more +=
        R"(, {"name": "Crate", "position": [)" + std::to_string(-10 + i) +
        R"(, 1, 8], "components": [{"type": "MeshRenderer", "mesh": {"primitive": "box", "size": [2, 2, 2]},
              "color": [0.2, 0.2, 0.9]}]})";
  more += R"(, {"name": "Behind", "position": [0, 1, -20], "components": [{"type": "MeshRenderer",
             "mesh": {"primitive": "sphere", "size": [1, 1, 1]}, "castShadows": false}]})";
  World many;
  many.LoadSceneFromJson("Test", Scene(more), "Test.json");
  Draw(many);
  EXPECT_EQ(renderer->stats().drawCalls, baseCalls) << "21 boxes of one mesh are one instanced call";
  EXPECT_EQ(renderer->stats().culled, 1);
  EXPECT_GT(At(kW / 2, kH / 2).r, 2 * At(kW / 2, kH / 2).b) << "the red box still in front of the crates";
}

TEST_F(RendererTest, ASceneWithoutACameraIsClearedAndKeepsItsAlpha) {
  World world;
  world.LoadSceneFromJson(
      "Menu", R"({"objects": [{"name": "Thing", "components": [{"type": "MeshRenderer"}]}]})", "Menu.json");
  Draw(world);
  Pixel p = At(kW / 2, kH / 2);
  EXPECT_LT(p.r + p.g + p.b, 90);
  EXPECT_EQ(p.a, 255);
  EXPECT_EQ(renderer->stats().objects, 0);
}

// A stage that does not build leaves nothing behind and says which step failed, with the driver's log.
TEST_F(RendererTest, ShadersThatDoNotBuildNameTheFailingStep) {
  const char* vs = "void main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "layout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  std::string error;
  GLuint good = LinkProgram(vs, fs, &error);
  EXPECT_NE(good, 0u) << error;
  glDeleteProgram(good);

  EXPECT_EQ(LinkProgram("void main() { nonsense }\n", fs, &error), 0u);
  EXPECT_EQ(error.rfind("shader: ", 0), 0u) << error;
  // Compiles alone, but a program needs a main in each stage.
  EXPECT_EQ(LinkProgram("void helper() {}\n", fs, &error), 0u);
  EXPECT_EQ(error.rfind("program: ", 0), 0u) << error;
}

// Once its meshes, textures and lists have grown, a frame reuses them: drawing allocates nothing.
// The shadow map is drawn again only when its casters or the sun moved; reused, it gives the same
// picture, and after a move the same picture as a renderer drawing it afresh.
TEST_F(RendererTest, TheShadowMapIsReusedUntilACasterMoves) {
  World world;
  world.LoadSceneFromJson("Test", Scene(""), "Test.json");
  Draw(world);
  EXPECT_TRUE(renderer->stats().shadows);
  EXPECT_GT(renderer->stats().shadowDrawCalls, 0);
  std::vector<uint8_t> first = pixels;
  Draw(world);
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 0) << "nothing moved";
  EXPECT_TRUE(pixels == first) << "the reused map casts the same shadows";

  world.Find("Box")->transform()->SetPosition({1.5f, 1, 0});
  Draw(world);
  EXPECT_GT(renderer->stats().shadowDrawCalls, 0) << "the box moved";
  std::vector<uint8_t> moved = pixels;
  std::string error;
  auto fresh = Renderer::Create(FREERIDE_ASSETS_DIR, &error);
  ASSERT_NE(fresh, nullptr) << error;
  fresh->DrawFrame(&world, kW, kH, 0);
  int w = 0, h = 0;
  ASSERT_TRUE(fresh->ReadPixels(pixels, w, h));
  EXPECT_TRUE(pixels == moved) << "the shadow follows the box";
}

TEST_F(RendererTest, AWarmFrameAllocatesNothing) {
  std::string more;
  for (int i = 0; i < 12; ++i)
    more +=
        R"(, {"name": "Wall", "position": [)" + std::to_string(-6 + i) +
        R"(, 1, 8], "components": [{"type": "MeshRenderer", "mesh": {"primitive": "box", "size": [1, 2, 1]},
              "material": "Brick"}]})";
  more += R"(, {"name": "Car", "position": [3, 0.7, 2], "components": [{"type": "MeshRenderer",
             "mesh": {"primitive": "carBody", "size": [1.8, 1.4, 4.2]}, "material": "NoSuchPaint"}]})";
  World world;
  world.LoadSceneFromJson("Test", Scene(more), "Test.json");
  for (int i = 0; i < 3; ++i) Draw(world);
  test::AllocationCounter allocations;
  renderer->DrawFrame(&world, kW, kH, 0);
  EXPECT_EQ(allocations.count(), 0);
  EXPECT_EQ(renderer->stats().objects, 15);
}

}  // namespace
}  // namespace freeride
