// A picture on the screen: a sprite by name (the built-in icons, see docs/ui.md; any other name draws
// the shape), a generated shape, a tint colour and a fill amount (progress bars, radial timers).
#pragma once

#include <array>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

enum class ImageShape { Rect, RoundedRect, Circle };
// Horizontal fills from the left, Vertical from the bottom, Radial360 clockwise from twelve o'clock.
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<ImageShape> {
  static constexpr std::array values = {std::pair{"Rect", ImageShape::Rect},
                                        std::pair{"RoundedRect", ImageShape::RoundedRect},
                                        std::pair{"Circle", ImageShape::Circle}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::array values = {std::pair{"Horizontal", FillMethod::Horizontal},
                                        std::pair{"Vertical", FillMethod::Vertical},
                                        std::pair{"Radial360", FillMethod::Radial360}};
};

class Image : public Component {
 public:
  std::string sprite;                              // authored; the sprite's name, empty for none
  Color color = Color::white();                    // authored
  bool raycastTarget = true;                       // authored; whether pointers hit this image
  ImageShape shape = ImageShape::Rect;             // authored
  float cornerRadius = 16;                         // authored, canvas units, for RoundedRect
  FillMethod fillMethod = FillMethod::Horizontal;  // authored

  // 0..1; an authored value outside the range reads clamped.
  float fillAmount() const { return Mathf::Clamp01(fillAmount_); }
  void SetFillAmount(float amount);  // clamped to 0..1; NaN is refused

  static void Describe(TypeTable<Image>& t);

 private:
  float fillAmount_ = 1;
};

}  // namespace freeride
