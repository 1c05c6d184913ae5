/*
 * Switches the HUD canvases off when the first screen opens and back to their remembered states
 * when the last one closes, acting only on the change between the two.
 */
#include "flow/hud_cover.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace freeride {

void HudCover::Refresh() {
  bool open = std::any_of(screens.begin(), screens.end(), [](const Ref<GameObject>& s) {
    const GameObject* g = s.get();
    return g && g->activeInHierarchy();
  });
  // Without this return a second call while covered would record the canvases as off, and they
  // would stay off after the screens close.
  if (open == covered_) return;
  covered_ = open;
  if (open) wasEnabled_.assign(hud.size(), false);
  for (size_t i = 0; i < hud.size(); ++i) {
    Canvas* c = hud[i].get();
    if (!c) continue;
    if (open) {
      wasEnabled_[i] = c->enabled();
      c->SetEnabled(false);
    } else if (i < wasEnabled_.size()) {
      c->SetEnabled(wasEnabled_[i]);
    }
  }
}

void HudCover::Describe(TypeTable<HudCover>& t) {
  t.Field("screens", &HudCover::screens).Field("hud", &HudCover::hud).Op("Refresh", &HudCover::Refresh);
}

}  // namespace freeride
