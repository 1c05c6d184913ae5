// The character's solid presence in the physics: a kinematic capsule of its controller's size that cars
// and other bodies run into, while the character itself moves only by its controller's sweeps (a car
// stops against it or glances off; nothing flings the character through a wall). The capsule is a child
// object on the Ignore Raycast layer, so wheels, cameras and the character's own sweeps pass through it.
// It is out of the world while the character rides in a car (the rider is switched off, and its child
// with it), and while the character has been placed (by a script, a reset, stepping out of a car) where
// it overlaps a body: switched on there it would throw the body out at once. It comes back once the
// character stands clear.
#pragma once

#include <cmath>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class CharacterController;

class CharacterBody : public Component {
 public:
  // The child object that carries the capsule; made on waking when left empty (a copy of the character
  // brings its own along).
  Ref<GameObject> body;

  // Whether the capsule is in the world now.
  bool solid() const;

  static void Describe(TypeTable<CharacterBody>& t);

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  // Whether the capsule with its feet at `feet` overlaps no body the simulation moves.
  bool StandsClear(Vector3 feet) const;

  CharacterController* controller_ = nullptr;
  Vector3 settled_{NAN, NAN, NAN};  // where the character stood at the last look
  unsigned placements_ = 0;         // the controller's count at the last look
};

}  // namespace freeride
