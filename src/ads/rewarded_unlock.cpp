/*
 * Small button helpers for unlockable items; both accept a null button and do nothing, so callers
 * need not check for a missing one.
 */
#include "ads/rewarded_unlock.h"

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace freeride {

void ShowLockBadge(Button* button, bool locked) {
  if (!button || button->transform()->childCount() == 0) return;
  button->transform()->GetChild(0)->gameObject()->SetActive(locked);
}

void SetNormalColor(Button* button, const Color& color) {
  if (!button) return;
  ColorBlock block = button->colors();
  block.normalColor = color;
  button->SetColors(block);
}

}  // namespace freeride
