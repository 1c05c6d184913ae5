/*
 * Overwrites the mass and drag of its object's body on waking; without a body nothing changes.
 */
#include "props/chain_link.h"

#include "platform/engine/game_object.h"

namespace freeride {

void ChainLink::Describe(TypeTable<ChainLink>&) {}

void ChainLink::Awake() {
  rb = gameObject()->GetComponent<Rigidbody>();
  if (auto* body = rb.get()) {
    body->mass = kMass;
    body->drag = kDrag;
  }
}

}  // namespace freeride
