/*
 * Builds the whole chain once, at start. The loop carries lastLink downwards: each new link is
 * jointed to the body held there, then its own body takes that place for the next round.
 */
#include "props/chain_generator_3d.h"

#include "platform/engine/game_object.h"
#include "platform/physics/character_joint.h"
#include "props/chain_build.h"

namespace freeride {

void ChainGenerator3D::Describe(TypeTable<ChainGenerator3D>& t) {
  t.Field("linkTemplate", &ChainGenerator3D::linkTemplate)
      .Field("linkCount", &ChainGenerator3D::linkCount)
      .Field("linkSpacing", &ChainGenerator3D::linkSpacing);
}

void ChainGenerator3D::Start() {
  // The builder's own body carries the first link, and stays here if the template is refused.
  lastLink = gameObject()->GetComponent<Rigidbody>();
  GameObject* source = chain_build::UsableTemplate(*this, linkTemplate.get(), linkCount);
  if (!source) return;
  for (int i = 0; i < linkCount; ++i) {
    GameObject* link =
        chain_build::SpawnLink(*source, chain_build::LinkPosition(*transform(), linkSpacing, i), nullptr);
    auto* joint = link->AddComponent<CharacterJoint>();
    joint->connectedBody = lastLink;
    joint->swingAxis = Vector3::right();
    // Only the angles change; the limit record keeps the joint's own bounciness and contact distance.
    SoftJointLimit twist = joint->lowTwistLimit;
    // One record serves both ends, so low is stored at -45 before the value turns to 45 for high.
    twist.limit = -45;
    joint->lowTwistLimit = twist;
    twist.limit = 45;
    joint->highTwistLimit = twist;
    lastLink = link->GetComponent<Rigidbody>();
  }
}

}  // namespace freeride
