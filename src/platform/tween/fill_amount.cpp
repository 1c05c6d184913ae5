/*
 * Builds a tween core that blends an image's fill from its value at creation to a clamped target,
 * and hands it to the World's tween system, which then drives it.
 */
#include "platform/tween/fill_amount.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/tween/tween_system.h"

namespace freeride {
namespace {

class FillAmountCore : public TweenCore {
 public:
  Ref<Image> image;
  float start = 0;
  float target = 1;

  bool TargetGone() const override { return !image; }
  void Render(double pos, bool atEnd) override {
    Image* img = image.get();
    if (!img) return;
    // Setting the target directly avoids rounding, and keeps a zero duration away from the
    // division below.
    if (atEnd) {
      img->SetFillAmount(target);
      return;
    }
    float t = EaseValue(ease, static_cast<float>(pos / duration));
    img->SetFillAmount(start + (target - start) * t);
  }
};

}  // namespace

Tweener DOFillAmount(Image& image, float target, float duration) {
  if (std::isnan(target)) {
    Log::Warning("DOFillAmount on '{}': the target is not a number",
                 image.gameObject() ? image.gameObject()->name() : "");
    return {};
  }
  auto core = std::make_shared<FillAmountCore>();
  core->image = &image;
  core->start = image.fillAmount();
  core->target = Mathf::Clamp01(target);
  // A negative, zero or non-finite duration becomes 0, so the tween reaches its target the first
  // time it advances.
  core->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  World::Get().System<TweenSystem>().Add(core);
  return Tweener(core);
}

}  // namespace freeride
