/*
 * Builds one line of text: the scene name in brackets, then the usable buttons, then the usable
 * sliders with their values.
 */
#include "app/controls.h"

#include "platform/ui/button.h"
#include "platform/ui/slider.h"

namespace freeride {

std::string DescribeControls(World& world) {
  std::string out = "[" + world.activeSceneName() + "]";
  for (auto* b : world.FindObjectsOfType<Button>())
    if (b->interactable && CanvasesEnabled(*b->gameObject())) out += " " + b->gameObject()->name();
  // The value is cut, not rounded: 0.756 prints as 0.75.
  for (auto* s : world.FindObjectsOfType<Slider>())
    if (s->interactable && CanvasesEnabled(*s->gameObject()))
      out += " " + s->gameObject()->name() + "=" + std::to_string(s->value()).substr(0, 4);
  return out;
}

}  // namespace freeride
