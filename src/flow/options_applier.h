// Puts the player's options into the game: the orbit camera's drag rate, the touch steering's scale and
// which steering control the driving set shows (the arrows, the wheel or the tilt marker), and the
// dashboard's unit. At the scene's start from the preference store, and again whenever the options
// screen changes one.
#pragma once

#include <vector>

#include "flow/driving_hud.h"
#include "flow/game_options.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_controls.h"

namespace freeride {

class OptionsApplier : public Component {
 public:
  // Authored.
  Ref<PlayerControls> controls;
  Ref<OrbitCamera> orbitCamera;
  Ref<DrivingHud> dashboard;
  std::vector<Ref<GameObject>> arrows;  // the steering buttons
  Ref<GameObject> wheel;
  Ref<GameObject> tilt;

  void Apply(const GameOptions& options);
  // Every applier of the current World.
  static void ApplyEverywhere(const GameOptions& options);

  static void Describe(TypeTable<OptionsApplier>& t);

 protected:
  void Start() override { Apply(GameOptions::Load()); }
};

}  // namespace freeride
