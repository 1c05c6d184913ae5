// A picture on the screen: a sprite by name, a tint colour and a fill amount (progress bars).
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class Image : public Component {
 public:
  std::string sprite;            // authored; the sprite's name, empty for none
  Color color = Color::white();  // authored
  bool raycastTarget = true;     // authored; whether pointers hit this image

  // 0..1; an authored value outside the range reads clamped.
  float fillAmount() const { return Mathf::Clamp01(fillAmount_); }
  void SetFillAmount(float amount);  // clamped to 0..1; NaN is refused

  static void Describe(TypeTable<Image>& t);

 private:
  float fillAmount_ = 1;
};

}  // namespace freeride
