// The outfit screen: a preview character with a shirt, pants and head slot, six type buttons, next and
// previous through the chosen type's variations, and confirm. Every type but the full shirt is locked
// until a rewarded video unlocks it for good. Each change is stored at once and announced through
// OnCustomizationChanged, so the gameplay player changes together with the preview.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/notification.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace freeride {

class CharacterCustomization : public Component {
 public:
  // The names are also text: they appear in log lines and analytics events.
  enum class ClothingType : int32_t {
    None = 0,
    FullShirt = 1,
    HalfShirt = 2,
    Jeanz = 3,
    Shorts = 4,
    Hair = 5,
    Cap = 6
  };

  // Authored: the preview character's garment models and their variations.
  Ref<GameObject> fullShirt, halfShirt, jeanz, shorts;
  // Material names (see SkinnedMeshRenderer); a variation is a material put on the garment model.
  std::vector<std::string> fullShirtMaterials, halfShirtMaterials, jeanzMaterials, shortsMaterials;
  // A head variation is the one model of its list that is shown.
  std::vector<Ref<GameObject>> hairVariations, capVariations;
  // Authored: the type buttons (each one's first child is its lock badge), next and previous.
  Ref<Button> btnFullShirt, btnHalfShirt, btnJeanz, btnShorts, btnNext, btnPrevious, btnHair, btnCap;

  ClothingType currentSelection = ClothingType::None;
  int fullShirtIndex = 0, halfShirtIndex = 0, jeanzIndex = 0, shortsIndex = 0, hairIndex = 0, capIndex = 0;
  ClothingType activeShirt = ClothingType::FullShirt;
  ClothingType activePants = ClothingType::Jeanz;
  ClothingType activeHead = ClothingType::Hair;

  Color normalColor{1, 1, 1, 1};    // authored
  Color selectedColor{0, 1, 0, 1};  // authored

  // Raised after each saved change; the gameplay player listens.
  static Notification<>& OnCustomizationChanged();  // the current World's

  // Authored: the canvases confirm shows again, and the screen's own canvas, which it closes.
  Ref<Canvas> playerCanvas, gameCanvas, CharacterCanvas;

  std::map<std::string, bool> unlockedItems;                    // unlock key -> unlocked
  std::vector<std::pair<Ref<Button>, std::string>> buttonKeys;  // type button -> its unlock key

  static constexpr const char* FullShirtIndexKey = "FullShirtIndex";
  static constexpr const char* HalfShirtIndexKey = "HalfShirtIndex";
  static constexpr const char* JeanzIndexKey = "JeanzIndex";
  static constexpr const char* ShortsIndexKey = "ShortsIndex";
  static constexpr const char* HairIndexKey = "HairIndex";
  static constexpr const char* CapIndexKey = "CapIndex";
  static constexpr const char* ActiveShirtKey = "ActiveShirt";
  static constexpr const char* ActivePantsKey = "ActivePants";
  static constexpr const char* ActiveHeadKey = "ActiveHead";
  static constexpr const char* CurrentSelectionKey = "CurrentSelection";

  void TrySelectClothing(Button* btn, ClothingType type);
  void ChangeVariation(bool next);
  void SelectBtn();  // the confirm button
  void UnlockItem(const std::string& key, Button* btn);
  void OnSelectClothing(ClothingType type);
  void SaveCustomization();

  // 0 without entries; the last entry below 0; 0 past the end. Variations wrap at both ends.
  static int WrapIndex(int index, int length);
  // Puts `material` on the model's renderer and on its parts' (children's); nothing without a model, a
  // renderer of its own or a material.
  static void ApplyMaterial(GameObject* obj, const std::string& material);
  // The material at `index`, or none when the index lies outside the list.
  static std::string MaterialAt(const std::vector<std::string>& materials, int index);
  static void ActivateSingle(const std::vector<Ref<GameObject>>& list, int index);
  static void SetActiveVariationGroup(const std::vector<Ref<GameObject>>& list, bool active, int index);
  static void UpdateButtonLockState(Button* btn, bool unlocked);
  void ResetButtonColor(Button* btn) const;
  void SetButtonColor(Button* btn) const;

  // The enumerator's name; a value outside the enumeration reads as its number.
  static std::string Name(ClothingType type);

  static void Describe(TypeTable<CharacterCustomization>& t);

 protected:
  void Start() override;

 private:
  void LoadCustomization();
  void WireButtons();
  void InitializeUnlockSystem();
  void ApplyAllMaterials();
  void UpdateActiveObjects();
  void UpdateButtonHighlights();
  const std::string* KeyOf(const Button* btn) const;
  Button* ButtonOf(ClothingType type) const;
};

template <>
struct EnumNames<CharacterCustomization::ClothingType> {
  using T = CharacterCustomization::ClothingType;
  static constexpr std::array values = {
      std::pair{"None", T::None},
      std::pair{"FullShirt", T::FullShirt},
      std::pair{"HalfShirt", T::HalfShirt},
      std::pair{"Jeanz", T::Jeanz},
      std::pair{"Shorts", T::Shorts},
      std::pair{"Hair", T::Hair},
      std::pair{"Cap", T::Cap},
  };
};

}  // namespace freeride
