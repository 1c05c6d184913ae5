/*
 * Keeps the chosen preset index in one state object held by the current World, which the setter
 * and getter share; the setter checks an index against the preset list before storing it.
 */
#include "platform/device/quality_settings.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

struct QualityState : WorldSystem {
  // Index 1 is "High" in names(), so reordering the presets changes the default.
  int level = 1;
};

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> presets{"Low", "High"};
  return presets;
}

int QualitySettings::GetQualityLevel() {
  return World::Get().System<QualityState>().level;
}

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  if (index < 0 || index >= static_cast<int>(names().size())) {
    Log::Warning("Quality level {} does not exist; there are {} levels", index, names().size());
    return;
  }
  World::Get().System<QualityState>().level = index;
}

}  // namespace freeride
