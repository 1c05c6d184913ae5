// The graphics quality presets: the first start's choice from the gameplay frames, stored and kept on the
// next start, and a value written while the game runs drawn on the next frame (scale and shadows).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/boot.h"
#include "app/render_host.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/render/graphics_quality.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("freeride-quality-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(GraphicsQualityChooserTest, TheMedianAfterTheWarmUpPicksThePreset) {
  struct Case {
    double medianMs;
    GraphicsQuality want;
  };
  for (Case c : {Case{5, GraphicsQuality::High},
                 {18, GraphicsQuality::High},
                 {18.5, GraphicsQuality::Medium},
                 {33, GraphicsQuality::Medium},
                 {41, GraphicsQuality::Low}})
    EXPECT_EQ(GraphicsQualityChooser::Choose(c.medianMs), c.want) << c.medianMs;

  // Slow warm-up frames (meshes built on first sight) do not count; one slow frame among fast ones does
  // not move the median.
  GraphicsQualityChooser chooser;
  for (int i = 0; i < GraphicsQualityChooser::kWarmUpFrames; ++i) EXPECT_EQ(chooser.FrameDrawn(200), -1);
  for (int i = 1; i < GraphicsQualityChooser::kMeasuredFrames; ++i)
    EXPECT_EQ(chooser.FrameDrawn(i == 7 ? 90 : 10), -1);
  EXPECT_EQ(chooser.FrameDrawn(10), static_cast<int>(GraphicsQuality::High));
  EXPECT_TRUE(chooser.done());
  EXPECT_EQ(chooser.FrameDrawn(100), -1) << "chosen once";
}

TEST(GraphicsQualityFollowerTest, FirstStartStoresTheChoiceOfGameplayFramesAndTheNextStartKeepsIt) {
  fs::path dir = FreshDir("first-start");
  const int measured = GraphicsQualityChooser::kWarmUpFrames + GraphicsQualityChooser::kMeasuredFrames;
  {
    auto world = BootWorld({.dataDir = dir, .firstScene = "Menu"});
    GraphicsQualityFollower follower(true);
    // The menu draws fast; only gameplay's frames say what the machine can do.
    for (int i = 0; i < 2 * measured; ++i) {
      EXPECT_EQ(&follower.Current(*world), &PresetOf(GraphicsQuality::High));
      follower.AfterFrame(*world, 4);
    }
    EXPECT_FALSE(world->prefs().HasKey(kGraphicsQualityKey));
    world->LoadSceneNow("GamePlay");
    for (int i = 0; i < measured; ++i) follower.AfterFrame(*world, 40);
    EXPECT_EQ(world->prefs().GetInt(kGraphicsQualityKey, -1), 0);
    EXPECT_EQ(&follower.Current(*world), &PresetOf(GraphicsQuality::Low));
    world->Abandon();
  }
  {
    auto store = SqlitePrefStore::Open(dir);
    EXPECT_EQ(store->GetInt(kGraphicsQualityKey, -1), 0) << "saved, not only set";
  }
  auto world = BootWorld({.dataDir = dir, .firstScene = "GamePlay"});
  GraphicsQualityFollower follower(true);
  for (int i = 0; i < measured; ++i) {
    EXPECT_EQ(&follower.Current(*world), &PresetOf(GraphicsQuality::Low));
    follower.AfterFrame(*world, 4);  // a faster start does not choose again over the stored value
  }
  EXPECT_EQ(world->prefs().GetInt(kGraphicsQualityKey, -1), 0);
  world->Abandon();
  world.reset();
  fs::remove_all(dir);
}

// What the options screen reads as not chosen (out of range, another type) draws High and is replaced
// by the first start's choice; a stored value is drawn as it is.
TEST(GraphicsQualityFollowerTest, AValueOutsideThePresetsCountsAsNotChosen) {
  const int measured = GraphicsQualityChooser::kWarmUpFrames + GraphicsQualityChooser::kMeasuredFrames;
  struct Case {
    std::function<void(PrefStore&)> store;
    GraphicsQuality drawn;
    int after;  // what the key holds after a slow start's frames
  };
  const Case cases[] = {
      {[](PrefStore& p) { p.SetInt(kGraphicsQualityKey, 9); }, GraphicsQuality::High, 0},
      {[](PrefStore& p) { p.SetInt(kGraphicsQualityKey, -1); }, GraphicsQuality::High, 0},
      {[](PrefStore& p) { p.SetString(kGraphicsQualityKey, "High"); }, GraphicsQuality::High, 0},
      {[](PrefStore& p) { p.SetInt(kGraphicsQualityKey, 1); }, GraphicsQuality::Medium, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    BootOptions boot;
    boot.firstScene = "GamePlay";
    auto world = BootWorld(boot);
    cases[i].store(world->prefs());
    GraphicsQualityFollower follower(true);
    EXPECT_EQ(&follower.Current(*world), &PresetOf(cases[i].drawn)) << "case " << i;
    for (int f = 0; f < measured; ++f) follower.AfterFrame(*world, 40);
    EXPECT_EQ(world->prefs().GetInt(kGraphicsQualityKey, -1), cases[i].after) << "case " << i;
    world->Abandon();
  }
}

// The gameplay scene drawn offscreen, the quality written into the preference store between frames as
// the options screen does.
TEST(GraphicsQualityRenderTest, AValueWrittenWhileRunningIsDrawnOnTheNextFrame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  fs::path dir = FreshDir("render");
  constexpr int kW = 320, kH = 180;
  SessionOptions options;
  options.dataDir = dir / "data";
  options.windowWidth = kW;
  options.windowHeight = kH;
  auto session = std::make_unique<Session>(std::move(options));
  std::string error;
  auto rendering = SessionRenderer::Attach(*session, &error);
  ASSERT_NE(rendering, nullptr) << error;
  session->Boot();
  auto run = [&](const std::string& script) {
    for (auto& line : ParseScript(script)) session->Execute(line);
  };
  run("fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\nexpect scene GamePlay\nframes 2\n");
  PrefStore& prefs = session->world().prefs();
  EXPECT_FALSE(prefs.HasKey(kGraphicsQualityKey)) << "a scripted run never chooses for the machine";

  // The mean colour of the frame's top right quarter (a wall the sun's shadows cross): the upscaled scene
  // must reach the far corner, and a frame left over from before would keep its shadows.
  auto topRight = [&](GraphicsQuality q) {
    fs::path file = dir / (std::string(NameOf(q)) + ".png");
    run("screenshot " + file.string());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    EXPECT_NE(px, nullptr);
    EXPECT_EQ(w, kW) << "the frame stays at the window's size";
    EXPECT_EQ(h, kH);
    std::array<double, 3> mean{};
    if (!px) return mean;
    for (int y = 0; y < h / 2; ++y)
      for (int x = w / 2; x < w; ++x)
        for (int c = 0; c < 3; ++c) mean[c] += px[(y * w + x) * 3 + c] / 255.0 / (w / 2 * (h / 2));
    stbi_image_free(px);
    return mean;
  };
  const RenderStats& stats = rendering->renderStats();
  EXPECT_EQ(stats.sceneWidth, kW);
  EXPECT_TRUE(stats.shadows);
  std::array<double, 3> high = topRight(GraphicsQuality::High);

  struct Case {
    GraphicsQuality quality;
    int width, height;
    bool shadows;
  };
  for (Case c : {Case{GraphicsQuality::Low, 192, 108, false},
                 {GraphicsQuality::Medium, kW, kH, false},
                 {GraphicsQuality::High, kW, kH, true}}) {
    prefs.SetInt(kGraphicsQualityKey, static_cast<int>(c.quality));
    run("frames 1\n");
    EXPECT_EQ(stats.sceneWidth, c.width) << NameOf(c.quality);
    EXPECT_EQ(stats.sceneHeight, c.height) << NameOf(c.quality);
    EXPECT_EQ(stats.shadows, c.shadows) << NameOf(c.quality);
    std::array<double, 3> got = topRight(c.quality);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(got[ch], high[ch], 0.1) << NameOf(c.quality) << " channel " << ch;
      if (!c.shadows) {
        EXPECT_GT(got[ch], high[ch] + 0.02) << "unshaded, channel " << ch;
      }
    }
  }
  session.reset();
  rendering.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace freeride
