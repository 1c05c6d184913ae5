/*
 * Polls the outfit screen in LateUpdate and rewrites the label from the current type's index and
 * list length, so it needs no change event and follows the selection and the variation alike.
 */
#include "character/outfit_style_counter.h"

#include "platform/engine/game_object.h"

namespace freeride {

std::string StyleCounterText(int index, int count) {
  if (count <= 0) return "";
  // Wrapped before adding 1, so the number stays within 1 to count: index 1 of 3 gives "2 / 3",
  // and index 5 of 3 wraps to 0 and gives "1 / 3".
  return std::to_string(CharacterCustomization::WrapIndex(index, count) + 1) + " / " + std::to_string(count);
}

void OutfitStyleCounter::Describe(TypeTable<OutfitStyleCounter>& t) {
  t.Field("customization", &OutfitStyleCounter::customization).Field("label", &OutfitStyleCounter::label);
}

void OutfitStyleCounter::LateUpdate() {
  const CharacterCustomization* c = customization.get();
  Text* t = label.get();
  // Without a screen or a label nothing is touched, so an earlier text stays as it was.
  if (!c || !t) return;
  using Type = CharacterCustomization::ClothingType;
  auto count = [](const auto& list) { return static_cast<int>(list.size()); };
  switch (c->currentSelection) {
    case Type::FullShirt:
      t->text = StyleCounterText(c->fullShirtIndex, count(c->fullShirtMaterials));
      break;
    case Type::HalfShirt:
      t->text = StyleCounterText(c->halfShirtIndex, count(c->halfShirtMaterials));
      break;
    case Type::Jeanz:
      t->text = StyleCounterText(c->jeanzIndex, count(c->jeanzMaterials));
      break;
    case Type::Shorts:
      t->text = StyleCounterText(c->shortsIndex, count(c->shortsMaterials));
      break;
    case Type::Hair:
      t->text = StyleCounterText(c->hairIndex, count(c->hairVariations));
      break;
    case Type::Cap:
      t->text = StyleCounterText(c->capIndex, count(c->capVariations));
      break;
    default:
      t->text.clear();
      break;
  }
  // No garment chosen: no empty plate either.
  if (t->gameObject()->activeSelf() == t->text.empty()) t->gameObject()->SetActive(!t->text.empty());
}

}  // namespace freeride
