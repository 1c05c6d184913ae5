// Between Previous and Next on the outfit screen: which style of the chosen garment shows, "2 / 3", so
// the player sees how many there are and where the list wraps. Empty with no garment chosen.
#pragma once

#include <string>

#include "character/character_customization.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/text.h"

namespace freeride {

// "index+1 / count" for a style index as the screen keeps it; empty without styles.
std::string StyleCounterText(int index, int count);

class OutfitStyleCounter : public Component {
 public:
  Ref<CharacterCustomization> customization;  // authored
  Ref<Text> label;                            // authored; shown only while it has something to say

  static void Describe(TypeTable<OutfitStyleCounter>& t);

 protected:
  void LateUpdate() override;
};

}  // namespace freeride
