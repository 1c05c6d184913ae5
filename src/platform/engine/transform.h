// Position, rotation and scale of a scene object, and its place in the hierarchy.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace freeride {

class Transform : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  // Keeps the world position and rotation unless `worldPositionStays` is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  Transform* Find(std::string_view path) const;  // "Child/Grandchild", inactive children included
  Transform* root();

  // Bumped on every change of this transform or an ancestor's; physics uses it to notice moves.
  uint64_t changeStamp() const {
    uint64_t s = stamp_;
    for (auto* p = parent_; p; p = p->parent_) s = s > p->stamp_ ? s : p->stamp_;
    return s;
  }
  // Bumped whenever any transform changes parent; physics uses it to notice colliders changing bodies.
  static uint64_t hierarchyStamp();
  // Bumped by every change of a transform with simulated physics at or below it, and whenever an object
  // changes scene: while it stands, no body or collider has moved, and physics looks at their settings only.
  static uint64_t physicsStamp();

 private:
  friend class GameObject;
  friend class World;
  friend class PhysicsWorld;
  void Touch();
  // Counts a physics component on this object in (1) or out (-1) of this transform and its ancestors.
  void WatchForPhysics(int delta);
  static void BumpPhysicsStamp();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t stamp_ = 0;
  // Physics components at or below this transform; a change of it matters to physics only when nonzero
  // (a camera, a wheel model or the UI moves without the physics looking at every body again).
  uint32_t physicsBelow_ = 0;
};

}  // namespace freeride
