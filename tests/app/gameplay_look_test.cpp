// What the garage's choices change on screen: the gameplay scene drawn by the real renderer on SDL's
// offscreen driver, reached and driven as a player would (Play, into the car, the garage's controls).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/render_host.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/wheel_collider.h"
#include "platform/render/materials.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/camera.h"
#include "props/chain_link.h"

namespace freeride {
namespace {

constexpr int kW = 480, kH = 270;

struct Pixel {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Pixel At(int x, int y) const {  // y from the top
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // The share of pixels in the box (shares of the width and height, from the top left) that `match`.
  double Share(double x0, double y0, double x1, double y1, const std::function<bool(Pixel)>& match) const {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
      for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++all)
        hits += match(At(x, y)) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0;
  }
};

// Paint as it looks lit or in shade: the hue decides, not the brightness.
bool Red(Pixel p) {
  return p.r > 40 && p.r > 2 * p.g && p.r > 2 * p.b;
}
bool Yellow(Pixel p) {
  return p.r > 40 && p.g * 10 > p.r * 6 && p.b * 10 < p.g * 5;
}

class GameplayLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    dir = std::filesystem::temp_directory_path() /
          ("freeride-look-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    SessionOptions options;
    options.dataDir = dir / "data";
    options.windowWidth = kW;
    options.windowHeight = kH;
    session = std::make_unique<Session>(std::move(options));
    std::string error;
    rendering = SessionRenderer::Attach(*session, &error);
    ASSERT_NE(rendering, nullptr) << error;
    session->Boot();
    // In the car, so the player stands in no picture.
    Run("fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\nexpect scene GamePlay\n"
        "call Player PlayerCharacter.EnterVehicle\nframes 30\n");
  }
  void TearDown() override {
    session.reset();
    rendering.reset();
    // A failed check keeps its screenshots to look at.
    if (HasFailure())
      std::cout << "screenshots kept in " << dir.string() << "\n";
    else
      std::filesystem::remove_all(dir);
  }

  void Run(const std::string& script) {
    for (auto& line : ParseScript(script)) session->Execute(line);
  }
  Image Shot(const std::string& name) {
    auto file = dir / name;
    Run("screenshot " + file.string());
    Image img;
    int channels = 0;
    uint8_t* data = stbi_load(file.c_str(), &img.width, &img.height, &channels, 4);
    EXPECT_NE(data, nullptr) << file;
    if (data) {
      img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
      stbi_image_free(data);
    }
    return img;
  }

  // Photographs car 0's rear left wheel square from the side, its hub in the middle of the frame, and
  // counts the rows from the hub up to the paint above the tyre: the wheel's radius in pixels.
  int RearWheelRadiusOnScreen(const std::string& name) {
    World& world = session->world();
    GameObject* car = world.Find("Car0");
    EXPECT_NE(car, nullptr) << "car 0 on screen";
    if (!car) return 0;
    Transform* wheel = nullptr;
    for (WheelCollider* c : car->GetComponent<Vehicle>()->AllWheelColliders()) {
      Transform* model = c->wheelModel.get();
      if (model && model->localPosition().x < 0 && model->localPosition().z < 0) wheel = model;
    }
    EXPECT_NE(wheel, nullptr);
    if (!wheel) return 0;
    GameObject* photographer = world.Find("Photographer");
    if (!photographer) {
      photographer = world.CreateObject("Photographer");
      auto* camera = photographer->AddComponent<Camera>();
      camera->isMain = true;
      camera->fieldOfView = 30;
      world.Find("Main Camera")->SetActive(false);
    }
    Vector3 left = -car->transform()->right();
    photographer->transform()->SetPositionAndRotation(wheel->position() + left * 4,
                                                      Quaternion::LookRotation(-left));
    Run("frames 1");
    Image img = Shot(name);
    int x = img.width / 2, hub = img.height / 2, y = hub;
    while (y > 0 && !Red(img.At(x, y))) --y;
    return hub - y;
  }

  std::filesystem::path dir;
  std::unique_ptr<Session> session;
  std::unique_ptr<SessionRenderer> rendering;
};

TEST_F(GameplayLookTest, TheGarageShowsTheSelectedCarsPaint) {
  Run("tap GarageButton\nframes 2\n");
  Image first = Shot("car0.png");
  Run("tap CarButton2\nexpect ad open rewarded\nad watch\nframes 2\nexpect active Car2 true\n");
  Image third = Shot("car2.png");
  // The garage camera frames the car in the middle of the lower half of the view, below the buttons.
  auto red = [](const Image& i) { return i.Share(0.3, 0.5, 0.7, 0.95, Red); };
  auto yellow = [](const Image& i) { return i.Share(0.3, 0.5, 0.7, 0.95, Yellow); };
  EXPECT_GT(red(first), 0.15) << "car 0 is red";
  EXPECT_LT(yellow(first), 0.01);
  EXPECT_GT(yellow(third), 0.15) << "car 2 is yellow";
  EXPECT_LT(red(third), red(first) / 4) << "only its tail lights are red";
}

TEST_F(GameplayLookTest, ABiggerTyreSizeDrawsBiggerWheels) {
  int before = RearWheelRadiusOnScreen("size1.png");
  Run("tap GarageButton\nslide TyreSizeSlider 1.3\ntap GarageSelectButton\nframes 2\n");
  int after = RearWheelRadiusOnScreen("size13.png");
  ASSERT_GT(before, 20) << "the wheel, with paint above it, is in the picture";
  EXPECT_NEAR(static_cast<double>(after) / before, 1.3, 0.08) << before << " -> " << after << " pixels";
}

// The chain corner photographed from the side (the straight chain against the sky, the coiled one against
// a wall). The links must show (the picture differs where they hang when their renderers are off) and a
// drag on the screen must swing them (the picture a moment after the release differs from the still one).
TEST_F(GameplayLookTest, TheChainsLinksAreDrawnAndADragSwingsThem) {
  World& world = session->world();
  auto* photographer = world.CreateObject("Photographer");
  auto* camera = photographer->AddComponent<Camera>();
  camera->isMain = true;
  camera->fieldOfView = 70;
  world.Find("Main Camera")->SetActive(false);
  photographer->transform()->SetPositionAndRotation({-7, 3, 11.5f},
                                                    Quaternion::LookRotation(Vector3::right()));
  std::vector<MeshRenderer*> links;
  for (GameObject* obj : world.objects())
    if (obj && obj->activeInHierarchy() && obj->GetComponent<ChainLink>())
      links.push_back(obj->GetComponent<MeshRenderer>());
  ASSERT_EQ(links.size(), 30u) << "two chains of fifteen";
  for (MeshRenderer* r : links) ASSERT_NE(r, nullptr) << "every link has a look";

  Run("wait 8");  // the coiled chain comes to rest: without a fling the picture would not change
  Image still = Shot("chain.png");
  for (MeshRenderer* r : links) r->SetEnabled(false);
  Run("frames 1");
  Image bare = Shot("bare.png");
  for (MeshRenderer* r : links) r->SetEnabled(true);
  // Mouse pixels from the bottom left; the drag pulls across the ground in front of the posts.
  Run("mouse down 150 60\nframes 1\nmouse up 330 60\nframes 12\n");
  Image swung = Shot("swung.png");

  auto differing = [](const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        Pixel p = a.At(x, y), q = b.At(x, y);
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
      }
    return n;
  };
  // The links cover about 2,400 pixels; a fling turns the coiled chain's ring by a few hundred.
  EXPECT_GT(differing(still, bare), 1000) << "the links are drawn";
  EXPECT_GT(differing(still, swung), 100) << "the chain swings";
}

// A material name that is not in the library draws plain grey with only a warning in a rendered run, so
// every name the scenes give a renderer or an outfit's material list must be there.
TEST(SceneMaterialsTest, EveryMaterialTheScenesNameExists) {
  std::vector<std::string> problems;
  auto library =
      MaterialLibrary::Load(std::filesystem::path(FREERIDE_ASSETS_DIR) / "materials.json", &problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::set<std::string> missing;
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& obj) {
    for (auto& c : obj.value("components", nlohmann::json::array())) {
      for (auto& [key, value] : c.items()) {
        std::vector<std::string> names;
        if (key == "material" && value.is_string()) names.push_back(value);
        if (key.ends_with("Materials") && value.is_array())
          for (auto& v : value) names.push_back(v);
        for (auto& n : names)
          if (!n.empty() && !library.Find(n)) missing.insert(n);
      }
    }
    for (auto& child : obj.value("children", nlohmann::json::array())) visit(child);
  };
  int scenes = 0;
  for (auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(FREERIDE_ASSETS_DIR) / "scenes")) {
    std::ifstream in(file.path());
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& obj : scene["objects"]) visit(obj);
    ++scenes;
  }
  EXPECT_GE(scenes, 3);
  for (auto& name : missing) ADD_FAILURE() << "no material named '" << name << "'";
}

}  // namespace
}  // namespace freeride
