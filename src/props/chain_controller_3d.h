// A hanging chain built under this object from copies of one link template, each jointed to the one
// above. A pointer press and release anywhere on the screen flings it like a sling: the top link gets an
// impulse opposite to the drag, measured on the ground plane, within a sane length and speed.
#pragma once

#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/ray.h"

namespace freeride {

class ChainController3D : public Component {
 public:
  static constexpr float kMaxPull = 5;         // metres of drag on the ground that count
  static constexpr float kMaxFlingSpeed = 40;  // m/s, the most a fling gives the top link
  // Authored.
  Ref<GameObject> linkTemplate;  // carries a Rigidbody, a collider and a ChainLink
  int linkCount = 15;
  float linkSpacing = 0.3f;    // metres between link centres
  float forceMultiplier = 10;  // impulse per metre of drag

  Ref<Rigidbody> topLink;  // the first link, the one the swing pushes
  Vector3 dragStart;
  bool dragging = false;

  void GenerateChain();
  void HandleSwingInput();
  // Where the pointer points on the ground plane; nothing without a main camera.
  std::optional<Vector3> GetMouseWorldPosition() const;
  // The ray's point at height 0, taken in front of or behind its origin; the origin itself for a ray
  // (all but) parallel to the ground.
  static Vector3 GroundPoint(const Ray& ray);

  static void Describe(TypeTable<ChainController3D>& t);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace freeride
