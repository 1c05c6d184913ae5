/*
 * Guards the fill amount set from code and binds the image's authored fields.
 */
#include "platform/ui/image.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace freeride {

void Image::SetFillAmount(float amount) {
  // Tested before clamping, since NaN has no place in an ordered range; the old amount stays.
  if (std::isnan(amount)) {
    Log::Warning("Image '{}': ignoring a fill amount that is not a number",
                 gameObject() ? gameObject()->name() : "");
    return;
  }
  fillAmount_ = Mathf::Clamp01(amount);
}

void Image::Describe(TypeTable<Image>& t) {
  // Loading writes fillAmount_ directly, past SetFillAmount, which is why the getter clamps again.
  t.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("shape", &Image::shape)
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("fillMethod", &Image::fillMethod);
}

}  // namespace freeride
