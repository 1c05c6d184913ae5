/*
 * Binds each physics component type to the string under which a ComponentRegistry knows it; the
 * caller supplies the registry, and no state is kept here.
 */
#include "platform/physics/registration.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace freeride {

void RegisterPhysicsComponents(ComponentRegistry& r) {
  r.Register<Rigidbody>("Rigidbody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<CharacterJoint>("CharacterJoint");
}

}  // namespace freeride
