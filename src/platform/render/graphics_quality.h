// The player's graphics quality: three presets of how the scene is drawn, kept in the preference store
// as "GraphicsQuality" (0 Low, 1 Medium, 2 High), and the first start's choice of one from how fast the
// first gameplay frames draw. Plain data and arithmetic, no GL: the hosts apply it to their Renderer.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace freeride {

class PrefStore;
class World;

// How the scene part of a frame is drawn; the UI is always drawn at the frame's full size.
struct RenderQuality {
  float scale = 1;             // the scene's pixels per frame pixel along each axis, upscaled when below 1
  bool shadows = true;         // the sun's shadow map (a scene's own Light.shadows can still turn it off)
  bool simpleShading = false;  // diffuse light and haze only: no highlight, the cheaper fragment shader
  bool operator==(const RenderQuality&) const = default;
};

enum class GraphicsQuality { Low = 0, Medium = 1, High = 2 };

struct GraphicsPreset {
  RenderQuality render;
  int maxFps = 0;  // the window's frame cap; 0 leaves it to the display (or the pacer's 60)
};

inline constexpr std::string_view kGraphicsQualityKey = "GraphicsQuality";

// The stored preset; nothing when the key is missing or holds anything but 0, 1 or 2 (as the options
// screen reads it: not chosen), which draws High and lets the first start's choice replace it.
std::optional<GraphicsQuality> StoredGraphicsQuality(const PrefStore& prefs);
const GraphicsPreset& PresetOf(GraphicsQuality quality);
const char* NameOf(GraphicsQuality quality);

// Chooses a preset on the first start: fed the work time of each gameplay frame, it skips the warm-up
// (meshes and textures built on first sight, the scene settling) and then takes the median of a run of
// frames. done() once it has chosen; fed nothing more after.
class GraphicsQualityChooser {
 public:
  static constexpr int kWarmUpFrames = 30;
  static constexpr int kMeasuredFrames = 60;
  // Medians at or below these pick High, else Medium at or below the second, else Low: High where it
  // keeps about 55 frames a second, Medium where it keeps 30.
  static constexpr double kHighMs = 18, kMediumMs = 33;

  // Returns the choice on the frame that completes the measurement, else nothing (-1).
  int FrameDrawn(double workMs);
  bool done() const { return chosen_ >= 0; }
  double medianMs() const { return medianMs_; }  // what the choice was made on
  static GraphicsQuality Choose(double medianMs);

 private:
  int seen_ = 0;
  int chosen_ = -1;
  double medianMs_ = 0;
  std::vector<double> measured_;
};

// Keeps a host at the player's graphics quality. Current() reads "GraphicsQuality" from the World's
// preference store (a lookup in memory), so a host that asks before every frame draws a value written
// while the game runs (the options screen) from the next frame on. When the key is missing and
// `chooseWhenMissing` (the real game in its window), High is drawn while the first gameplay frames are
// measured, then the preset they call for is stored and saved; scripted runs never choose, so that their
// pictures do not depend on the machine.
class GraphicsQualityFollower {
 public:
  explicit GraphicsQualityFollower(bool chooseWhenMissing) : choose_(chooseWhenMissing) {}
  // The stored preset, High when none.
  const GraphicsPreset& Current(World& world);
  // A frame's own work in milliseconds (stepping, drawing, presenting; no pacing), towards the choice.
  void AfterFrame(World& world, double workMs);

 private:
  bool choose_;
  GraphicsQualityChooser chooser_;
  GraphicsQuality current_ = GraphicsQuality::High;
};

}  // namespace freeride
