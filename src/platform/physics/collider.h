// The shape of an object for the physics: part of its rigidbody (on the object or an ancestor), or, without
// one, a static shape that becomes kinematic once its transform moves. Triggers stand alone: they follow
// their transform and only report overlaps.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/physics/authored.h"

namespace freeride {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct Record;
struct ShapeDesc;
}  // namespace physics_detail

class Collider : public Component {
 public:
  Authored<bool> isTrigger = false;
  // The surface of a shape of its own (the ground, a wall), multiplied with what touches it; the colliders
  // of a rigidbody have the body's.
  Authored<float> friction = 0.5f;

  ~Collider() override;

  // The enabled rigidbody on this object or the nearest ancestor that has one; null for a static shape.
  Rigidbody* attachedRigidbody() const;

 protected:
  Collider();
  void OnEnable() final;
  void OnDisable() final;

  // The collider's fields under their authored names, for the concrete types' tables.
  template <class T>
  static void DescribeCommon(TypeTable<T>& t) {
    t.Field("isTrigger", static_cast<Authored<bool> T::*>(&Collider::isTrigger))
        .Field("friction", static_cast<Authored<float> T::*>(&Collider::friction));
  }

  // The shape at the given absolute scale, centred on the collider's centre (in local, unscaled units).
  virtual void DescribeShape(Vector3 scale, physics_detail::ShapeDesc& out) const = 0;
  // The authored shape fields as raw bytes (they lie one after another): a collider whose bytes and
  // transform are as they were still has its shape.
  virtual std::span<const std::byte> ShapeSettings() const = 0;

  // The bytes from `first` to the end of `last`, for ShapeSettings.
  template <class First, class Last>
  static std::span<const std::byte> FieldBytes(const First& first, const Last& last) {
    return {reinterpret_cast<const std::byte*>(&first), reinterpret_cast<const std::byte*>(&last + 1)};
  }

 private:
  friend class PhysicsWorld;

  PhysicsWorld* system_ = nullptr;
  std::unique_ptr<physics_detail::Record> state_;  // only while it is its own collision object
  // As of the physics system's last look at the hierarchy: the simulated rigidbody this collider is
  // attached to (triggers included), and whether it was a trigger.
  Rigidbody* body_ = nullptr;
  bool wasTrigger_ = false;
};

}  // namespace freeride
