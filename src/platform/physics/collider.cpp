/*
 * Enrols a collider with the physics world while it is enabled, and finds the rigidbody whose
 * compound it belongs to.
 */
#include "platform/physics/collider.h"

#include "platform/engine/world.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

Collider::Collider() = default;

Collider::~Collider() {
  if (system_) system_->Remove(this, false);
}

void Collider::OnEnable() {
  World::Get().System<PhysicsWorld>().Add(this);
}

void Collider::OnDisable() {
  if (system_) system_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object; a disabled rigidbody is passed over for an enabled one
  // higher up.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

}  // namespace freeride
