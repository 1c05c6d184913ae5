/*
 * Dresses the gameplay character from the outfit stored in Prefs, keeping no copy of the choices
 * itself. The same method runs on Start and whenever the outfit screen raises its change
 * notification, to which the component listens only while enabled. Each run first sets which
 * garments are visible, then puts materials on the visible ones, and last picks the hair or cap
 * model. The keys, the index wrapping and the material helpers come from CharacterCustomization,
 * so the preview and this character read the stored values alike.
 */
#include "character/player_accessories.h"

#include "character/character_customization.h"
#include "character/skinned_mesh_renderer.h"

namespace freeride {
namespace {

using CC = CharacterCustomization;

// Asks the object's own flag, so a garment counts as shown even while a parent is inactive; a
// missing one counts as hidden.
bool Shown(const Ref<GameObject>& obj) {
  auto* o = obj.get();
  return o && o->activeSelf();
}

void Show(const Ref<GameObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}

int Length(const std::vector<Ref<GameObject>>& v) {
  return static_cast<int>(v.size());
}

// A stored index outside this player's lists (they may have shrunk) wraps like the screen's.
int Stored(const char* key, int length) {
  return CC::WrapIndex(Prefs::GetInt(key, 0), length);
}
int Stored(const char* key, const std::vector<std::string>& v) {
  return Stored(key, static_cast<int>(v.size()));
}

}  // namespace

void PlayerAccessories::Describe(TypeTable<PlayerAccessories>& t) {
  t.Field("fullShirt", &PlayerAccessories::fullShirt)
      .Field("halfShirt", &PlayerAccessories::halfShirt)
      .Field("jeanz", &PlayerAccessories::jeanz)
      .Field("shorts", &PlayerAccessories::shorts)
      .Field("body", &PlayerAccessories::body)
      .Field("hairVariations", &PlayerAccessories::hairVariations)
      .Field("capVariations", &PlayerAccessories::capVariations)
      .Field("fullShirtMaterials", &PlayerAccessories::fullShirtMaterials)
      .Field("halfShirtMaterials", &PlayerAccessories::halfShirtMaterials)
      .Field("jeanzMaterials", &PlayerAccessories::jeanzMaterials)
      .Field("shortsMaterials", &PlayerAccessories::shortsMaterials)
      .Op("ApplyCustomizationFromPrefs", &PlayerAccessories::ApplyCustomizationFromPrefs);
}

void PlayerAccessories::OnEnable() {
  // The callback goes through a Ref, so it does nothing once the player is gone.
  subscription_ = CC::OnCustomizationChanged().Subscribe([self = Ref(this)] {
    if (auto* player = self.get()) player->ApplyCustomizationFromPrefs();
  });
}

void PlayerAccessories::OnDisable() {
  // Paired with OnEnable, so switching the component off and on leaves one subscription, not two.
  CC::OnCustomizationChanged().Unsubscribe(subscription_);
  subscription_ = 0;
}

void PlayerAccessories::Start() {
  // Needed beside the subscription, which brings only later changes.
  ApplyCustomizationFromPrefs();
}

void PlayerAccessories::ApplyCustomizationFromPrefs() {
  int fullShirtIndex = Stored(CC::FullShirtIndexKey, fullShirtMaterials);
  int halfShirtIndex = Stored(CC::HalfShirtIndexKey, halfShirtMaterials);
  int jeanzIndex = Stored(CC::JeanzIndexKey, jeanzMaterials);
  int shortsIndex = Stored(CC::ShortsIndexKey, shortsMaterials);
  int hairIndex = Stored(CC::HairIndexKey, Length(hairVariations));
  int capIndex = Stored(CC::CapIndexKey, Length(capVariations));
  // These defaults match the outfit screen's: full shirt, jeans and hair when nothing is stored.
  int shirt = Prefs::GetInt(CC::ActiveShirtKey, 1);
  int pants = Prefs::GetInt(CC::ActivePantsKey, 3);
  int head = Prefs::GetInt(CC::ActiveHeadKey, 5);

  // Visibility must be settled before the Shown checks below, which decide which garments get a
  // material.
  Show(fullShirt, shirt == static_cast<int>(CC::ClothingType::FullShirt));
  Show(halfShirt, shirt == static_cast<int>(CC::ClothingType::HalfShirt));
  Show(jeanz, pants == static_cast<int>(CC::ClothingType::Jeanz));
  Show(shorts, pants == static_cast<int>(CC::ClothingType::Shorts));

  // The body wears the shirt's material, so the skin under a half shirt matches it.
  if (Shown(fullShirt)) {
    std::string material = CC::MaterialAt(fullShirtMaterials, fullShirtIndex);
    CC::ApplyMaterial(body.get(), material);
    CC::ApplyMaterial(fullShirt.get(), material);
  }
  if (Shown(halfShirt)) {
    std::string material = CC::MaterialAt(halfShirtMaterials, halfShirtIndex);
    CC::ApplyMaterial(body.get(), material);
    CC::ApplyMaterial(halfShirt.get(), material);
  }
  if (Shown(jeanz)) CC::ApplyMaterial(jeanz.get(), CC::MaterialAt(jeanzMaterials, jeanzIndex));
  if (Shown(shorts)) CC::ApplyMaterial(shorts.get(), CC::MaterialAt(shortsMaterials, shortsIndex));

  // At most one of the two is true, so hair and cap are not shown together; a stored value that is
  // neither hides both lists.
  bool hair = head == static_cast<int>(CC::ClothingType::Hair);
  bool cap = head == static_cast<int>(CC::ClothingType::Cap);
  for (int i = 0; i < Length(hairVariations); ++i) Show(hairVariations[i], hair && i == hairIndex);
  for (int i = 0; i < Length(capVariations); ++i) Show(capVariations[i], cap && i == capIndex);
}

}  // namespace freeride
