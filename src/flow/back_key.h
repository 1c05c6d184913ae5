// The phone's back key (Escape on a computer): it closes what is open or, with nothing open, does what
// the screen's own back step is (pause gameplay, the exit confirmation on the menu), by clicking the
// button a player would tap for it. `buttons` lists them in priority order; the first one a player
// could click now (active, interactable, on an enabled canvas) is clicked. Nothing happens while one of
// `ignoreWhile` is active (the loading panel, the ad-break overlay). One press acts once, however many
// of these components a World holds (the persistent managers have one too).
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/button.h"

namespace freeride {

class BackKey : public Component {
 public:
  std::vector<Ref<Button>> buttons;          // authored
  std::vector<Ref<GameObject>> ignoreWhile;  // authored

  static void Describe(TypeTable<BackKey>& t);

 protected:
  void Update() override;
};

}  // namespace freeride
