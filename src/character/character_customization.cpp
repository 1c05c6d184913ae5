/*
 * Runs the outfit screen from stored choices: Start loads them, wires the buttons, reads the
 * unlocks and then draws the character and the buttons. A click on a type button goes to
 * TrySelectClothing, which either selects the type or offers a rewarded unlock that selects it
 * afterwards; next and previous go to ChangeVariation, which steps the index of the type in
 * currentSelection. Both paths save to Prefs before they raise the change notification, and that
 * order matters because the listening player reads its outfit back from Prefs.
 */
#include "character/character_customization.h"

#include "ads/in_game_ads_manager.h"
#include "ads/rewarded_unlock.h"
#include "character/skinned_mesh_renderer.h"
#include "platform/engine/log.h"
#include "services/analytics_events.h"

namespace freeride {
namespace {

using ClothingType = CharacterCustomization::ClothingType;

int Length(const std::vector<std::string>& v) {
  return static_cast<int>(v.size());
}
int Length(const std::vector<Ref<GameObject>>& v) {
  return static_cast<int>(v.size());
}

void Show(const Ref<GameObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}

}  // namespace

namespace {
struct CustomizationChanged {
  Notification<> event;
};
}  // namespace

// Looked up on the current World at each call, so a subscriber and a raiser meet only if the same
// World is current for both.
Notification<>& CharacterCustomization::OnCustomizationChanged() {
  return World::Get().Local<CustomizationChanged>().event;
}

void CharacterCustomization::Describe(TypeTable<CharacterCustomization>& t) {
  t.Field("fullShirt", &CharacterCustomization::fullShirt)
      .Field("halfShirt", &CharacterCustomization::halfShirt)
      .Field("jeanz", &CharacterCustomization::jeanz)
      .Field("shorts", &CharacterCustomization::shorts)
      .Field("fullShirtMaterials", &CharacterCustomization::fullShirtMaterials)
      .Field("halfShirtMaterials", &CharacterCustomization::halfShirtMaterials)
      .Field("jeanzMaterials", &CharacterCustomization::jeanzMaterials)
      .Field("shortsMaterials", &CharacterCustomization::shortsMaterials)
      .Field("hairVariations", &CharacterCustomization::hairVariations)
      .Field("capVariations", &CharacterCustomization::capVariations)
      .Field("btnFullShirt", &CharacterCustomization::btnFullShirt)
      .Field("btnHalfShirt", &CharacterCustomization::btnHalfShirt)
      .Field("btnJeanz", &CharacterCustomization::btnJeanz)
      .Field("btnShorts", &CharacterCustomization::btnShorts)
      .Field("btnNext", &CharacterCustomization::btnNext)
      .Field("btnPrevious", &CharacterCustomization::btnPrevious)
      .Field("btnHair", &CharacterCustomization::btnHair)
      .Field("btnCap", &CharacterCustomization::btnCap)
      .Field("normalColor", &CharacterCustomization::normalColor)
      .Field("selectedColor", &CharacterCustomization::selectedColor)
      .Field("playerCanvas", &CharacterCustomization::playerCanvas)
      .Field("gameCanvas", &CharacterCustomization::gameCanvas)
      .Field("CharacterCanvas", &CharacterCustomization::CharacterCanvas)
      .Op("SelectBtn", &CharacterCustomization::SelectBtn)
      .Op("ChangeVariation", &CharacterCustomization::ChangeVariation);
}

std::string CharacterCustomization::Name(ClothingType type) {
  for (auto& [name, value] : EnumNames<ClothingType>::values)
    if (value == type) return name;
  return std::to_string(static_cast<int32_t>(type));
}

// ---- helpers

int CharacterCustomization::WrapIndex(int index, int length) {
  // Tested first, as an empty list would otherwise turn -1 into length - 1 = -1. With 3 entries,
  // -1 becomes 2, 1 stays 1 and 3 becomes 0; 7 also becomes 0, since this is no modulo.
  if (length == 0) return 0;
  if (index < 0) return length - 1;
  if (index < length) return index;
  return 0;
}

void CharacterCustomization::ApplyMaterial(GameObject* obj, const std::string& material) {
  if (!obj || material.empty() || !obj->GetComponent<SkinnedMeshRenderer>()) return;
  // A garment may be built of parts (a shirt's sleeves, the legs of jeans): they are cut from one cloth.
  for (auto* renderer : obj->GetComponentsInChildren<SkinnedMeshRenderer>(true))
    renderer->material = material;
}

std::string CharacterCustomization::MaterialAt(const std::vector<std::string>& materials, int index) {
  // An empty name makes ApplyMaterial do nothing, so an empty list (index 0, length 0) leaves the
  // model's own material in place.
  if (index < 0 || index >= Length(materials)) return {};
  return materials[index];
}

void CharacterCustomization::ActivateSingle(const std::vector<Ref<GameObject>>& list, int index) {
  // Every entry is set, shown or hidden, so no earlier choice stays visible; an index outside the
  // list hides them all.
  for (int i = 0; i < Length(list); ++i) Show(list[i], i == index);
}

void CharacterCustomization::SetActiveVariationGroup(const std::vector<Ref<GameObject>>& list, bool active,
                                                     int index) {
  // With active false no entry qualifies, so the whole list is hidden; this is how hair and caps
  // replace each other on the head.
  for (int i = 0; i < Length(list); ++i) Show(list[i], active && i == index);
}

void CharacterCustomization::UpdateButtonLockState(Button* btn, bool unlocked) {
  ShowLockBadge(btn, !unlocked);
}

void CharacterCustomization::ResetButtonColor(Button* btn) const {
  SetNormalColor(btn, normalColor);
}

void CharacterCustomization::SetButtonColor(Button* btn) const {
  SetNormalColor(btn, selectedColor);
}

const std::string* CharacterCustomization::KeyOf(const Button* btn) const {
  // Null is refused first, as an entry whose button is gone would also compare equal to null. The
  // returned pointer leads into buttonKeys and holds only until InitializeUnlockSystem rebuilds
  // that list.
  if (!btn) return nullptr;
  for (auto& [button, key] : buttonKeys)
    if (button.get() == btn) return &key;
  return nullptr;
}

Button* CharacterCustomization::ButtonOf(ClothingType type) const {
  switch (type) {
    case ClothingType::FullShirt:
      return btnFullShirt.get();
    case ClothingType::HalfShirt:
      return btnHalfShirt.get();
    case ClothingType::Jeanz:
      return btnJeanz.get();
    case ClothingType::Shorts:
      return btnShorts.get();
    case ClothingType::Hair:
      return btnHair.get();
    case ClothingType::Cap:
      return btnCap.get();
    default:
      return nullptr;
  }
}

// ---- start-up

void CharacterCustomization::Start() {
  // Loading comes first, since the drawing steps below use the loaded indices and active types.
  // InitializeUnlockSystem must run before a click is handled, as TrySelectClothing ignores a
  // button that is not in buttonKeys.
  LoadCustomization();
  WireButtons();
  InitializeUnlockSystem();
  ApplyAllMaterials();
  UpdateActiveObjects();
  UpdateButtonHighlights();
}

void CharacterCustomization::LoadCustomization() {
  // Indices are wrapped into the authored lists, which may have shrunk since they were stored.
  fullShirtIndex = WrapIndex(Prefs::GetInt(FullShirtIndexKey, 0), Length(fullShirtMaterials));
  halfShirtIndex = WrapIndex(Prefs::GetInt(HalfShirtIndexKey, 0), Length(halfShirtMaterials));
  jeanzIndex = WrapIndex(Prefs::GetInt(JeanzIndexKey, 0), Length(jeanzMaterials));
  shortsIndex = WrapIndex(Prefs::GetInt(ShortsIndexKey, 0), Length(shortsMaterials));
  hairIndex = WrapIndex(Prefs::GetInt(HairIndexKey, 0), Length(hairVariations));
  capIndex = WrapIndex(Prefs::GetInt(CapIndexKey, 0), Length(capVariations));
  Log::Info("CfullShirtIndex{}", fullShirtIndex);
  // The defaults are ClothingType numbers: 1 is FullShirt, 3 Jeanz and 5 Hair, so a first run
  // wears those and has the full shirt selected. Since the numbers themselves are stored,
  // renumbering the enum would change the meaning of saved outfits.
  activeShirt = static_cast<ClothingType>(Prefs::GetInt(ActiveShirtKey, 1));
  activePants = static_cast<ClothingType>(Prefs::GetInt(ActivePantsKey, 3));
  activeHead = static_cast<ClothingType>(Prefs::GetInt(ActiveHeadKey, 5));
  currentSelection = static_cast<ClothingType>(Prefs::GetInt(CurrentSelectionKey, 1));
}

void CharacterCustomization::WireButtons() {
  // The listener keeps Refs instead of raw pointers and looks them up at click time, so a click
  // after the screen is gone does nothing. An unassigned button gets no listener.
  auto select = [this](const Ref<Button>& ref, ClothingType type) {
    if (auto* btn = ref.get())
      btn->onClick.AddListener([self = Ref(this), ref, type] {
        if (auto* screen = self.get()) screen->TrySelectClothing(ref.get(), type);
      });
  };
  select(btnFullShirt, ClothingType::FullShirt);
  select(btnHalfShirt, ClothingType::HalfShirt);
  select(btnJeanz, ClothingType::Jeanz);
  select(btnShorts, ClothingType::Shorts);
  select(btnHair, ClothingType::Hair);
  select(btnCap, ClothingType::Cap);
  auto step = [this](const Ref<Button>& ref, bool next) {
    if (auto* btn = ref.get())
      btn->onClick.AddListener([self = Ref(this), next] {
        if (auto* screen = self.get()) screen->ChangeVariation(next);
      });
  };
  step(btnNext, true);
  step(btnPrevious, false);
}

void CharacterCustomization::InitializeUnlockSystem() {
  // The full shirt must stay the first entry, because the loop below gives the unlocked default to
  // whichever comes first. The strings are also the Prefs keys under which UnlockItem stores 1, so
  // changing one of the later five would lose a player's unlock.
  const std::pair<Ref<Button>, const char*> pairs[] = {
      {btnFullShirt, "Unlocked_FullShirt"}, {btnHalfShirt, "Unlocked_HalfShirt"},
      {btnJeanz, "Unlocked_Jeanz"},         {btnShorts, "Unlocked_Shorts"},
      {btnHair, "Unlocked_Hair"},           {btnCap, "Unlocked_Cap"},
  };
  buttonKeys.clear();
  bool first = true;
  for (auto& [button, key] : pairs) {
    // The full shirt is free: it counts as unlocked until something stores otherwise.
    int stored = Prefs::GetInt(key, first ? 1 : 0);
    first = false;
    unlockedItems[key] = stored == 1;
    if (!button) continue;  // an unassigned button has nothing to unlock
    buttonKeys.emplace_back(button, key);
    UpdateButtonLockState(button.get(), unlockedItems[key]);
  }
}

void CharacterCustomization::ApplyAllMaterials() {
  // Hidden garments get their material too, so a later change of type only has to show the model.
  ApplyMaterial(fullShirt.get(), MaterialAt(fullShirtMaterials, fullShirtIndex));
  ApplyMaterial(halfShirt.get(), MaterialAt(halfShirtMaterials, halfShirtIndex));
  ApplyMaterial(jeanz.get(), MaterialAt(jeanzMaterials, jeanzIndex));
  ApplyMaterial(shorts.get(), MaterialAt(shortsMaterials, shortsIndex));
}

void CharacterCustomization::UpdateActiveObjects() {
  // Shirt, pants and head are separate slots, so one of each shows at once: with HalfShirt, Jeanz
  // and Cap active, the half shirt, the jeans and the cap at capIndex are shown and the rest
  // hidden.
  Show(fullShirt, activeShirt == ClothingType::FullShirt);
  Show(halfShirt, activeShirt == ClothingType::HalfShirt);
  Show(jeanz, activePants == ClothingType::Jeanz);
  Show(shorts, activePants == ClothingType::Shorts);
  SetActiveVariationGroup(hairVariations, activeHead == ClothingType::Hair, hairIndex);
  SetActiveVariationGroup(capVariations, activeHead != ClothingType::Hair, capIndex);
}

void CharacterCustomization::UpdateButtonHighlights() {
  for (auto* btn :
       {btnFullShirt.get(), btnHalfShirt.get(), btnJeanz.get(), btnShorts.get(), btnHair.get(), btnCap.get()})
    ResetButtonColor(btn);
  SetButtonColor(ButtonOf(currentSelection));
}

// ---- the player's choices

void CharacterCustomization::TrySelectClothing(Button* btn, ClothingType type) {
  const std::string* key = KeyOf(btn);
  if (!key) return;
  if (unlockedItems[*key]) {
    OnSelectClothing(type);
    AnalyticsEvents::SendPair(AnalyticsEvents::SelectedClothing(Name(type)));
    return;
  }
  // A type is unlocked for good and chosen at once; the report is the unlock's, not a selection's.
  OfferRewardedUnlock<CharacterCustomization>(
      this, [button = Ref(btn), key = *key, type](CharacterCustomization& screen) {
        // The key was copied into the callback, because the pointer from KeyOf leads into a list
        // that could be rebuilt before the offer ends. Unlocking comes before selecting, so the
        // badge and the stored unlock are settled when the change is announced.
        screen.UnlockItem(key, button.get());
        screen.OnSelectClothing(type);
        AnalyticsEvents::SendPair(AnalyticsEvents::ClothingUnlock(Name(type)));
      });
}

void CharacterCustomization::UnlockItem(const std::string& key, Button* btn) {
  // The map serves the click checks of this session, Prefs those after the next start; saving at
  // once keeps the unlock even if the game ends soon after.
  unlockedItems[key] = true;
  Prefs::SetInt(key, 1);
  Prefs::Save();
  UpdateButtonLockState(btn, true);
}

void CharacterCustomization::OnSelectClothing(ClothingType type) {
  // Only the slot the type belongs to changes: choosing Shorts sets activePants and leaves shirt
  // and head alone.
  switch (type) {
    case ClothingType::FullShirt:
    case ClothingType::HalfShirt:
      activeShirt = type;
      break;
    case ClothingType::Jeanz:
    case ClothingType::Shorts:
      activePants = type;
      break;
    case ClothingType::Hair:
    case ClothingType::Cap:
      activeHead = type;
      break;
    default:
      break;
  }
  UpdateActiveObjects();
  // Set before saving and highlighting, since both read currentSelection.
  currentSelection = type;
  SaveCustomization();
  UpdateButtonHighlights();
  OnCustomizationChanged().Raise();
  Log::Info("ClothingType{}", Name(type));
}

void CharacterCustomization::ChangeVariation(bool next) {
  // Each type keeps its own index, so coming back to a type finds the variation last chosen. With
  // 3 materials, next from 2 gives 3, which wraps to 0, and previous from 0 gives -1, which wraps
  // to 2. Garments swap the material on one model, while hair and caps swap which model is
  // visible.
  int step = next ? 1 : -1;
  switch (currentSelection) {
    case ClothingType::FullShirt:
      fullShirtIndex = WrapIndex(fullShirtIndex + step, Length(fullShirtMaterials));
      ApplyMaterial(fullShirt.get(), MaterialAt(fullShirtMaterials, fullShirtIndex));
      break;
    case ClothingType::HalfShirt:
      halfShirtIndex = WrapIndex(halfShirtIndex + step, Length(halfShirtMaterials));
      ApplyMaterial(halfShirt.get(), MaterialAt(halfShirtMaterials, halfShirtIndex));
      break;
    case ClothingType::Jeanz:
      jeanzIndex = WrapIndex(jeanzIndex + step, Length(jeanzMaterials));
      ApplyMaterial(jeanz.get(), MaterialAt(jeanzMaterials, jeanzIndex));
      break;
    case ClothingType::Shorts:
      shortsIndex = WrapIndex(shortsIndex + step, Length(shortsMaterials));
      ApplyMaterial(shorts.get(), MaterialAt(shortsMaterials, shortsIndex));
      break;
    case ClothingType::Hair:
      hairIndex = WrapIndex(hairIndex + step, Length(hairVariations));
      ActivateSingle(hairVariations, hairIndex);
      break;
    case ClothingType::Cap:
      capIndex = WrapIndex(capIndex + step, Length(capVariations));
      ActivateSingle(capVariations, capIndex);
      break;
    default:
      Log::Info("No clothing selected.");
      break;
  }
  SaveCustomization();
  OnCustomizationChanged().Raise();
}

void CharacterCustomization::SaveCustomization() {
  Prefs::SetInt(FullShirtIndexKey, fullShirtIndex);
  Prefs::SetInt(HalfShirtIndexKey, halfShirtIndex);
  Prefs::SetInt(JeanzIndexKey, jeanzIndex);
  Prefs::SetInt(ShortsIndexKey, shortsIndex);
  Prefs::SetInt(HairIndexKey, hairIndex);
  Prefs::SetInt(CapIndexKey, capIndex);
  Prefs::SetInt(ActiveShirtKey, static_cast<int>(activeShirt));
  Prefs::SetInt(ActivePantsKey, static_cast<int>(activePants));
  Prefs::SetInt(ActiveHeadKey, static_cast<int>(activeHead));
  Prefs::SetInt(CurrentSelectionKey, static_cast<int>(currentSelection));
  Prefs::Save();
}

void CharacterCustomization::SelectBtn() {
  InGameAdsManager::ShowInGameInterstitial("character_select");
  // Reported counting from 1, so index 0 is variation 1; 0 is left for no valid selection.
  int variation = 0;
  switch (currentSelection) {
    case ClothingType::FullShirt:
      variation = fullShirtIndex + 1;
      break;
    case ClothingType::HalfShirt:
      variation = halfShirtIndex + 1;
      break;
    case ClothingType::Jeanz:
      variation = jeanzIndex + 1;
      break;
    case ClothingType::Shorts:
      variation = shortsIndex + 1;
      break;
    case ClothingType::Hair:
      variation = hairIndex + 1;
      break;
    case ClothingType::Cap:
      variation = capIndex + 1;
      break;
    default:
      Log::Warning("No valid clothing item is currently selected!");
      break;
  }
  AnalyticsEvents::SendPair(AnalyticsEvents::SelectedItem(Name(currentSelection), variation));
  // The choices were already stored at each change, so confirming writes no outfit data and just
  // switches the canvases: two are enabled, and the screen's own is closed by deactivating its
  // object.
  if (auto* canvas = playerCanvas.get()) canvas->SetEnabled(true);
  if (auto* canvas = gameCanvas.get()) canvas->SetEnabled(true);
  if (auto* canvas = CharacterCanvas.get()) canvas->gameObject()->SetActive(false);
}

}  // namespace freeride
