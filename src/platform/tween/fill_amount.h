// Animates an image's fill amount to a target in 0..1 over `duration` seconds of scaled time. The tween
// holds the image by Ref and dies, untouched, with it.
#pragma once

#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace freeride {

Tweener DOFillAmount(Image& image, float target, float duration);

}  // namespace freeride
