// What a player sees: session scripts run with --render, and regions of their screenshots checked
// against where the scenes put things. The scripts (tests/scenarios/render/) check the behaviour they
// drive themselves; this test reads the pictures.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/canvas_mapping.h"
#include "platform/ui/rect_transform.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  CanvasMapping mapping;

  static Picture Load(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    p.mapping = CanvasMapping::Fit(p.width, p.height);
    return p;
  }
  // The mean colour over a rectangle of the canvas (1920x1080 units, origin bottom left).
  std::array<float, 3> Mean(Rect r) const {
    std::array<float, 3> sum{};
    int n = 0;
    ForEach(r, [&](const unsigned char* px) {
      for (int c = 0; c < 3; ++c) sum[c] += px[c] / 255.f;
      ++n;
    });
    for (auto& s : sum) s /= std::max(n, 1);
    return sum;
  }
  // How many pixels of the rectangle are nearly white (label glyphs on a coloured button).
  int WhitePixels(Rect r) const {
    int n = 0;
    ForEach(r, [&](const unsigned char* px) { n += px[0] > 230 && px[1] > 230 && px[2] > 230; });
    return n;
  }
  template <class F>
  void ForEach(Rect r, F&& f) const {
    Vector2 a = mapping.CanvasToWindow({r.x, r.y}),
            b = mapping.CanvasToWindow({r.x + r.width, r.y + r.height});
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
      for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
        f(&rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3]);
  }
};

void ExpectColor(const std::array<float, 3>& got, std::array<float, 3> want, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 0.03) << what << " channel " << c;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  ScreenshotTest() {
    dir = fs::temp_directory_path() / ("freeride-shots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ScreenshotTest() override { fs::remove_all(dir); }
  // Runs a script of tests/scenarios/render/ drawn offscreen; its screenshots land in `dir`.
  int Run(const std::string& script, const std::string& size = "1280x720") {
    std::string cmd = "cd '" + dir.string() +
                      "' && '" FREERIDE_BINARY "' run '" FREERIDE_TESTS_DIR "/scenarios/render/" + script +
                      "' --render --size " + size + " > trail.txt 2>&1";
    return std::system(cmd.c_str());
  }
  Picture Shot(const char* name) {
    Picture p = Picture::Load(dir / name);
    EXPECT_GT(p.width, 0) << name;
    return p;
  }
  fs::path dir;
};

constexpr std::array<float, 3> kGreen{0.18f, 0.72f, 0.36f}, kBlue{0.2f, 0.5f, 0.92f},
    kPurple{0.52f, 0.34f, 0.86f}, kRed{0.86f, 0.27f, 0.27f};

TEST_F(ScreenshotTest, MenuButtonsShowTheirColoursLabelsTintsAndTheRectangleBanner) {
  ASSERT_EQ(Run("menu_look.frs"), 0) << "see the trail in " << (dir / "trail.txt");
  Picture menu = Shot("menu.png");
  struct Case {
    const char* name;
    Rect rect;
    std::array<float, 3> color;
  };
  for (const Case& c :
       {Case{"PlayButton", {810, 600, 300, 120}, kGreen}, Case{"SettingsButton", {810, 440, 300, 120}, kBlue},
        Case{"MoreGamesButton", {810, 280, 300, 120}, kPurple},
        Case{"ExitButton", {810, 120, 300, 120}, kRed}}) {
    SCOPED_TRACE(c.name);
    Rect edge{c.rect.x + 8, c.rect.y + 40, 12, 40};  // inside, left of the label
    ExpectColor(menu.Mean(edge), c.color, "button");
    EXPECT_EQ(menu.WhitePixels(edge), 0);
    EXPECT_GT(menu.WhitePixels({c.rect.x + 40, c.rect.y + 30, c.rect.width - 80, 60}), 100);  // its label
    EXPECT_EQ(menu.WhitePixels({c.rect.x, c.rect.y - 24, c.rect.width, 20}), 0);              // nothing below
  }

  // The colour block's highlighted and pressed greys multiply the button's colour.
  Rect play{830, 640, 20, 40};
  auto times = [](std::array<float, 3> c, float k) {
    return std::array<float, 3>{c[0] * k, c[1] * k, c[2] * k};
  };
  ExpectColor(Shot("hover.png").Mean(play), times(kGreen, 0.84f), "hovered");
  ExpectColor(Shot("press.png").Mean(play), times(kGreen, 0.64f), "pressed");
  ExpectColor(Shot("hover.png").Mean({830, 480, 20, 40}), kBlue, "the button next to it");

  // The settings panel asks for the rectangle banner (300 x 250, bottom left); saving hides it again.
  Rect mrecInside{110, 150, 80, 20};
  auto light = Shot("settings.png").Mean(mrecInside);
  for (float v : light) EXPECT_GT(v, 0.75f);
  auto gone = Shot("saved.png").Mean(mrecInside);
  for (float v : gone) EXPECT_LT(v, 0.25f);
}

// The corner map (280 units across at 40, 620) with the player's white arrow in its middle and the "N"
// on its rim above, north being ahead at the start; the full map's card in its ground colour, gone once
// tapped. On a 16:9 and a 20:9 screen.
TEST_F(ScreenshotTest, TheMapsShowWhereTheSceneSaysAndTheFullMapCloses) {
  for (const char* size : {"1280x720", "2400x1080"}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Run("map_look.frs", size), 0) << "see the trail in " << (dir / "trail.txt");
    Picture corner = Shot("corner.png");
    // The map keeps to the window's top-left corner, wherever the reference canvas lies.
    Rect window = corner.mapping.Window();
    const float dx = window.x, dy = window.y + window.height - CanvasMapping::kReferenceHeight;
    EXPECT_GT(corner.WhitePixels({170 + dx, 745 + dy, 20, 30}), 10);  // the arrow
    EXPECT_GT(corner.WhitePixels({165 + dx, 855 + dy, 30, 30}), 5);   // the N
    EXPECT_EQ(corner.WhitePixels({60 + dx, 700 + dy, 30, 30}), 0);    // only the markers are white
    const std::array<float, 3> ground{0.24f, 0.43f, 0.2f};
    ExpectColor(Shot("full.png").Mean({340, 100, 60, 20}), ground, "the full map's margin");
    auto closed = Shot("closed.png").Mean({340, 100, 60, 20});
    EXPECT_GT(
        std::abs(closed[0] - ground[0]) + std::abs(closed[1] - ground[1]) + std::abs(closed[2] - ground[2]),
        0.1f);
  }
}

TEST_F(ScreenshotTest, TheOptionsScreenShowsItsChoicesClearOfTheRectangleAdAndTheWheelTurns) {
  constexpr std::array<float, 3> kCard{0.13f, 0.16f, 0.25f}, kUnchosen{0.25f, 0.29f, 0.4f};
  for (const char* size : {"1280x720", "2400x1080"}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Run("options_look.frs", size), 0) << "see the trail in " << (dir / "trail.txt");
    Picture options = Shot("options.png");
    // The steering row: the chosen Wheel in the accent colour between two plain ones, each labelled.
    ExpectColor(options.Mean({590, 506, 160, 10}), kBlue, "Wheel");
    ExpectColor(options.Mean({390, 506, 160, 10}), kUnchosen, "Arrows");
    EXPECT_GT(options.WhitePixels({600, 520, 140, 40}), 50);
    ExpectColor(options.Mean({820, 106, 280, 12}), kGreen, "Done");
    EXPECT_GT(options.WhitePixels({850, 130, 220, 50}), 100);
    // The pause panel's rectangle ad stays bottom left (in the window's corner, on the canvas on 16:9),
    // beside the card and not over it.
    ExpectColor(options.Mean({350, 100, 40, 30}), kCard, "the card's corner");
    if (options.width * 9 == options.height * 16) {
      for (float v : options.Mean({110, 150, 80, 20})) EXPECT_GT(v, 0.75f);
    }

    // The wheel's knob has gone round from twelve to three o'clock.
    // The wheel keeps to the window's bottom-left corner.
    Picture wheel = Shot("wheel.png");
    const Rect w = wheel.mapping.Window();
    EXPECT_GT(wheel.WhitePixels({250 + w.x, 132 + w.y, 16, 16}), 100);
    EXPECT_EQ(wheel.WhitePixels({150 + w.x, 228 + w.y, 20, 20}), 0);
  }
}

TEST_F(ScreenshotTest, AFullScreenAdCoversTheWindowUntilItsCloseButtonClosesIt) {
  // The script checks the clicks on the close button and what the rewarded ads earn.
  // Small frames: the script plays half a minute of ads and gameplay.
  ASSERT_EQ(Run("full_screen_ads.frs", "640x360"), 0) << "see the trail in " << (dir / "trail.txt");
  constexpr std::array<float, 3> kBackdrop{0.05f, 0.06f, 0.08f}, kMediation{0.5f, 0.26f, 0.78f};
  for (const char* name : {"interstitial.png", "rewarded.png", "earned.png"}) {
    SCOPED_TRACE(name);
    Picture p = Shot(name);
    ExpectColor(p.Mean({0, 0, 100, 100}), kBackdrop, "bottom left");
    ExpectColor(p.Mean({1820, 0, 100, 100}), kBackdrop, "bottom right");
    ExpectColor(p.Mean({300, 300, 200, 100}), kMediation, "the creative");
  }
  // Closed: the game's garage is back, no backdrop in the corner.
  auto corner = Shot("garage.png").Mean({1820, 0, 100, 100});
  float distance = 0;
  for (int c = 0; c < 3; ++c) distance += std::abs(corner[c] - kBackdrop[c]);
  EXPECT_GT(distance, 0.15f) << "the corner still shows the ad's backdrop";
}

TEST_F(ScreenshotTest, OnWiderAndTallerScreensTheHudKeepsToTheCornersAndTheRoadToTheBottom) {
  constexpr std::array<float, 3> kRoad{0.12f, 0.14f, 0.2f}, kBackdrop{0.06f, 0.08f, 0.14f};
  for (const char* size : {"800x360", "640x480"}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Run("screen_shapes.frs", size), 0) << "see the trail in " << (dir / "trail.txt");
    Picture menu = Shot("menu.png"), play = Shot("play.png");
    Rect window = menu.mapping.Window();
    // The road along the window's bottom edge, from side to side, and the backdrop just above it.
    ExpectColor(menu.Mean({window.x + 4, window.y + 10, 40, 40}), kRoad, "road at the left");
    ExpectColor(menu.Mean({window.x + window.width - 44, window.y + 10, 40, 40}), kRoad, "road at the right");
    ExpectColor(menu.Mean({window.x + 4, window.y + 90, 40, 40}), kBackdrop, "above the road");
    // Pause's white icon 65 units in from the window's left and 37 down from its top.
    EXPECT_GT(play.WhitePixels({window.x + 65, window.y + window.height - 107, 70, 70}), 20);
  }
}

}  // namespace
}  // namespace freeride
