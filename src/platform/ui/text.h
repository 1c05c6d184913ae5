// A text label: its words, colour, size (canvas units, the height of a line) and where in its rectangle
// it sits. Lines wider than the rectangle wrap at spaces; "\n" starts a new line.
#pragma once

#include <array>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array values = {
      std::pair{"UpperLeft", TextAnchor::UpperLeft},       std::pair{"UpperCenter", TextAnchor::UpperCenter},
      std::pair{"UpperRight", TextAnchor::UpperRight},     std::pair{"MiddleLeft", TextAnchor::MiddleLeft},
      std::pair{"MiddleCenter", TextAnchor::MiddleCenter}, std::pair{"MiddleRight", TextAnchor::MiddleRight},
      std::pair{"LowerLeft", TextAnchor::LowerLeft},       std::pair{"LowerCenter", TextAnchor::LowerCenter},
      std::pair{"LowerRight", TextAnchor::LowerRight},
  };
};

class Text : public Component {
 public:
  std::string text;                                 // authored
  Color color = Color::black();                     // authored
  float fontSize = 40;                              // authored, canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;  // authored
  bool bold = false;                                // authored

  static void Describe(TypeTable<Text>& t);
};

}  // namespace freeride
