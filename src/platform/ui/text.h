// A text label.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class Text : public Component {
 public:
  std::string text;              // authored
  Color color = Color::black();  // authored

  static void Describe(TypeTable<Text>& t);
};

}  // namespace freeride
