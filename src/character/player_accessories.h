// Dresses the gameplay player in the outfit the outfit screen stored. It reads the preference store
// only, so it works with or without an outfit screen in the scene, and dresses again on every change
// the screen announces while this component is enabled.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace freeride {

class PlayerAccessories : public Component {
 public:
  // Authored: the garment models on the player and the body, which wears the worn shirt's material.
  Ref<GameObject> fullShirt, halfShirt, jeanz, shorts, body;
  // In the same order as on the outfit screen, since both are indexed by the stored indices.
  std::vector<Ref<GameObject>> hairVariations, capVariations;
  std::vector<std::string> fullShirtMaterials, halfShirtMaterials, jeanzMaterials, shortsMaterials;

  void ApplyCustomizationFromPrefs();

  static void Describe(TypeTable<PlayerAccessories>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  int subscription_ = 0;
};

}  // namespace freeride
