// One screen over the game at a time. While one of `screens` shows (the garage, its modes, the outfit
// screen, the pause panel, the options screen, the rate-us prompt, the ad break), the canvases of the
// game's own controls (`hud`: the HUD's buttons, Drive / Get out / Reset car, the touch controls) are
// switched off: nothing of them shows through or takes a tap, and no second screen opens from them.
// When the last screen closes each of them is back as it was before the first one opened.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/canvas.h"

namespace freeride {

class HudCover : public Component {
 public:
  std::vector<Ref<GameObject>> screens;  // authored
  std::vector<Ref<Canvas>> hud;          // authored

  // Covers or uncovers the controls as the screens now stand. Each frame does it late, after whatever
  // opened a screen in it; the buttons that open one call it too, so not even the frame they were
  // tapped in shows the controls under the new screen.
  void Refresh();
  bool covered() const { return covered_; }

  static void Describe(TypeTable<HudCover>& t);

 protected:
  void LateUpdate() override { Refresh(); }

 private:
  bool covered_ = false;
  std::vector<bool> wasEnabled_;  // per `hud` entry, from when the cover came
};

}  // namespace freeride
