/*
 * Enters the UI component classes into the caller's registry, each under a name of the kind that
 * persistent calls carry as their type and that CheckClickCalls looks up.
 */
#include "platform/ui/registration.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shape_layer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace freeride {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Button>("Button");
  registry.Register<Slider>("Slider");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<ShapeLayer>("ShapeLayer");
}

}  // namespace freeride
