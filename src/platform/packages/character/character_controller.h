// A capsule that moves by sweeps through the scene's static and moving colliders: blocked by walls,
// up steps no higher than `stepOffset`, along slopes no steeper than `slopeLimit`, down onto what lies
// below. The capsule stands on the object's origin (its feet) and floats `skinWidth` above what it
// rests on, so no sweep starts in contact.
#pragma once

#include <cmath>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

struct RaycastHit;

class CharacterController : public Component {
 public:
  enum Flags { None = 0, Sides = 1, Above = 2, Below = 4 };

  // Authored.
  float radius = 0.3f;
  float height = 1.8f;  // caps included
  float stepOffset = 0.3f;
  float slopeLimit = 45;  // degrees
  float skinWidth = 0.02f;

  // Moves the character by `motion` (metres, world space) as far as the scene lets it; returns the
  // sides that touched something (Flags).
  int Move(Vector3 motion);
  // Stood on walkable ground at the end of the last move.
  bool isGrounded() const { return grounded_; }
  // Whether the capsule would stand free with its feet at `feet`.
  bool Fits(Vector3 feet) const;
  // Whether the character stands where its last move left it, rather than where something placed it.
  bool RestsWhereMoved() const;
  // How many moves began away from where the last one ended: how often the character was placed (by a
  // script, a reset, a car) and then moved on, as its moves saw it.
  unsigned placements() const { return placements_; }

  // The capsule with its feet at `feet`: the centres of its caps and its radius.
  struct Capsule {
    Vector3 bottom, top;
    float radius;
  };
  Capsule CapsuleAt(Vector3 feet) const;

  static void Describe(TypeTable<CharacterController>& t);

 private:
  // How far the capsule with its feet at `feet` goes along the unit `dir`, up to `distance`.
  float Sweep(Vector3 feet, Vector3 dir, float distance, RaycastHit* hit) const;
  Vector3 Slide(Vector3 feet, Vector3 motion, int& flags) const;
  bool Walkable(Vector3 normal) const;
  // Whether a hit with a steep normal is the edge of a step no higher than `maxHeight`, with walkable
  // ground just beyond it.
  bool StepEdge(const RaycastHit& hit, float maxHeight) const;
  // Moves down by `drop` (plus `snap` when there is ground that near); lands, or slides off steep ground.
  Vector3 Descend(Vector3 feet, float drop, float snap, float maxEdge, int& flags, bool& grounded,
                  bool& steep) const;

  bool grounded_ = false;
  Vector3 movedTo_{NAN, NAN, NAN};  // where the last move ended (none yet)
  unsigned placements_ = 0;
};

}  // namespace freeride
