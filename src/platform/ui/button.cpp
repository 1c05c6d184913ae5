#include "platform/ui/button.h"

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"

namespace freeride {

bool CanvasesEnabled(const GameObject& object) {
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

void Button::OnPointerClick(const PointerEventData& eventData) {
  if (eventData.pointerId < kMousePointerId) return;  // only the primary mouse button and fingers click
  Click();
}

void Button::Describe(TypeTable<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("colors", &Button::colors_)
      .Field("onClick", &Button::onClick);
}

}  // namespace freeride
