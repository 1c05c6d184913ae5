/*
 * Binds the label's public fields to the names a scene authors them under.
 */
#include "platform/ui/text.h"

namespace freeride {

void Text::Describe(TypeTable<Text>& t) {
  t.Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold);
}

}  // namespace freeride
