// The physics components the scenes may name.
#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, CharacterJoint.
void RegisterPhysicsComponents(ComponentRegistry& r);

}  // namespace freeride
