#include "platform/render/graphics_quality.h"

#include <array>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/render/frame_times.h"

namespace freeride {

std::optional<GraphicsQuality> StoredGraphicsQuality(const PrefStore& prefs) {
  if (!prefs.HasKey(kGraphicsQualityKey)) return std::nullopt;
  int level = prefs.GetInt(kGraphicsQualityKey, -1);
  if (level < 0 || level > 2) return std::nullopt;
  return static_cast<GraphicsQuality>(level);
}

const GraphicsPreset& PresetOf(GraphicsQuality quality) {
  // Medium keeps the full resolution and drops the shadows and the highlight. On llvmpipe the shadows
  // (their pass and the compare in every pixel) are a quarter of a High frame, while a scale below 1 pays
  // a full-frame upscaling draw (3 to 4 ms at 720p) that eats what 0.8 would save.
  static const std::array<GraphicsPreset, 3> presets{{
      {{.scale = 0.6f, .shadows = false, .simpleShading = true}, 30},
      {{.scale = 1, .shadows = false, .simpleShading = true}, 0},
      {{.scale = 1, .shadows = true, .simpleShading = false}, 0},
  }};
  return presets[static_cast<size_t>(quality)];
}

const char* NameOf(GraphicsQuality quality) {
  static const std::array<const char*, 3> names{"Low", "Medium", "High"};
  return names[static_cast<size_t>(quality)];
}

GraphicsQuality GraphicsQualityChooser::Choose(double medianMs) {
  if (medianMs <= kHighMs) return GraphicsQuality::High;
  return medianMs <= kMediumMs ? GraphicsQuality::Medium : GraphicsQuality::Low;
}

int GraphicsQualityChooser::FrameDrawn(double workMs) {
  if (done() || ++seen_ <= kWarmUpFrames) return -1;
  measured_.push_back(workMs);
  if (static_cast<int>(measured_.size()) < kMeasuredFrames) return -1;
  medianMs_ = NearestRank(measured_, 0.5);
  chosen_ = static_cast<int>(Choose(medianMs_));
  measured_ = {};
  return chosen_;
}

const GraphicsPreset& GraphicsQualityFollower::Current(World& world) {
  GraphicsQuality now = StoredGraphicsQuality(world.prefs()).value_or(GraphicsQuality::High);
  if (now != current_) Log::Info("Graphics quality: {}", NameOf(now));
  current_ = now;
  return PresetOf(now);
}

void GraphicsQualityFollower::AfterFrame(World& world, double workMs) {
  // Only until a value is stored, by this choice or by the player.
  if (!choose_ || world.activeSceneName() != "GamePlay") return;
  PrefStore& prefs = world.prefs();
  if (StoredGraphicsQuality(prefs)) {
    choose_ = false;
    return;
  }
  int chosen = chooser_.FrameDrawn(workMs);
  if (chosen < 0) return;
  choose_ = false;
  Log::Info("Graphics quality chosen from the first gameplay frames: {} (median {:.1f} ms of work a frame)",
            NameOf(static_cast<GraphicsQuality>(chosen)), chooser_.medianMs());
  prefs.SetInt(kGraphicsQualityKey, chosen);
  prefs.Save();
}

}  // namespace freeride
