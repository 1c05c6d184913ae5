/*
 * Turns a pointer click or a call from code into one run of the onClick listeners, behind a chain
 * of checks that stops at the first failure and can report it. The canvas check is a free
 * function, so other input code can ask the same question. Tinting stands apart and depends on the
 * colour block alone.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace freeride {

bool CanvasesEnabled(const GameObject& object) {
  // The walk starts at the object itself and goes up to the root, so one disabled canvas at any
  // height is enough to refuse.
  for (Transform* t = object.transform(); t; t = t->parent())
    for (auto* canvas : t->gameObject()->GetComponents<Canvas>())
      if (!canvas->enabled()) return false;
  return true;
}

bool Button::Click(std::string* why) {
  const char* reason = nullptr;
  if (!isActiveAndEnabled()) {
    reason = "inactive";
  } else if (!IsInteractable()) {
    reason = "not interactable";
  } else if (!CanvasesEnabled(*gameObject())) {
    reason = "hidden by a disabled canvas";
  }
  if (reason) {
    if (why) *why = reason;
    return false;
  }
  onClick.Invoke();
  return true;
}

Color Button::Tint(SelectionState state) const {
  Color c = colors_.normalColor;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      c = colors_.highlightedColor;
      break;
    case SelectionState::Pressed:
      c = colors_.pressedColor;
      break;
    case SelectionState::Disabled:
      c = colors_.disabledColor;
      break;
  }
  float m = colors_.colorMultiplier;
  // Alpha is multiplied too: 128/255 with a multiplier of 2 comes to about 1.004 and is cut to 1.
  return {std::min(c.r * m, 1.f), std::min(c.g * m, 1.f), std::min(c.b * m, 1.f), std::min(c.a * m, 1.f)};
}

void Button::OnPointerClick(const PointerEventData& eventData) {
  if (eventData.pointerId < kMousePointerId) return;  // only the primary mouse button and fingers click
  // A refused click is silent here, since the reason is not asked for.
  Click();
}

void Button::Describe(TypeTable<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("colors", &Button::colors_)
      .Field("onClick", &Button::onClick);
}

}  // namespace freeride
