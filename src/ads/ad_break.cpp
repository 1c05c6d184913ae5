#include "ads/ad_break.h"

namespace freeride {

void AdBreak::Describe(TypeTable<AdBreak>& t) {
  t.Field("image", &AdBreak::image)
      .Field("spriteA", &AdBreak::spriteA)
      .Field("spriteB", &AdBreak::spriteB)
      .Field("toggleSpeed", &AdBreak::toggleSpeed)
      .Op("LogoAnimation", &AdBreak::LogoAnimation);
}

void AdBreak::LogoAnimation() {
  if (!image) image = gameObject()->GetComponent<Image>();
  Ref<Image> img = image;
  if (!img) return;
  img->sprite = spriteA;
  // Linked to the overlay: disabling or destroying it kills the loop, so each enabling runs exactly one.
  Sequence::Create()
      .AppendCallback([img, b = spriteB] {
        if (auto* i = img.get()) i->sprite = b;
      })
      .AppendInterval(toggleSpeed)
      .AppendCallback([img, a = spriteA] {
        if (auto* i = img.get()) i->sprite = a;
      })
      .AppendInterval(toggleSpeed)
      .SetLoops(-1)
      .SetLink(*gameObject());
}

}  // namespace freeride
