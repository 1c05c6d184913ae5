// Where to get in: on foot, the Drive button shows whenever a car is within the character's reach
// (PlayerCharacter::enterDistance from the car's body, anywhere round it), not only in the door's small
// trigger volume, and a glowing marker floats over the driver's door of the car on show, brighter once
// the car is in reach. Both go while driving and under a screen over the game.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/render/mesh_renderer.h"

namespace freeride {

class HudCover;
class PlayerCharacter;

class DriveHint : public Component {
 public:
  // Authored.
  Ref<PlayerCharacter> character;
  Ref<GameObject> enterButton;  // the Drive button
  Ref<MeshRenderer> marker;     // floats over the door; its emission is the glow
  Ref<HudCover> cover;          // optional: no marker while a screen covers the game
  float height = 2.3f;          // metres over the car's origin
  float bob = 0.12f;            // metres up and down, once a second
  float spin = 90;              // degrees a second
  Color glow{1, 0.56f, 0.14f, 1};
  Color inReachGlow{0.3f, 1, 0.4f, 1};

  static void Describe(TypeTable<DriveHint>& t);

 protected:
  void LateUpdate() override;
};

}  // namespace freeride
