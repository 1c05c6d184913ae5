// The ad-break overlay's logo: two pictures taking turns for as long as the overlay is up.
#pragma once

#include "platform/tween/sequence.h"
#include "platform/ui/image.h"

namespace freeride {

class AdBreak : public Component {
 public:
  Ref<Image> image;
  std::string spriteA, spriteB;
  float toggleSpeed = 1;

  void LogoAnimation();

  static void Describe(TypeTable<AdBreak>& t);

 protected:
  void OnEnable() override { LogoAnimation(); }
};

}  // namespace freeride
