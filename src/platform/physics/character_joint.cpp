/*
 * Loads joint limits from scene data and enrols the joint with the physics world while it is
 * enabled. The Bullet constraint is not made here: the world's sync builds it later, so enabling a
 * joint does not at once make it simulated.
 */
#include "platform/physics/character_joint.h"

#include "platform/engine/world.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

void FieldTraits<SoftJointLimit>::Load(SoftJointLimit& out, const Json& j, LoadContext&) {
  if (j.is_number()) {
    out = SoftJointLimit{j.get<float>(), 0, 0};
    return;
  }
  if (!j.is_object())
    throw LoadError(
        R"(expected {"limit": degrees, "bounciness": 0..1, "contactDistance": metres} or a number)");
  // Filled aside and assigned at the end, so a bad key or value throws with `out` untouched; keys
  // left out stay 0.
  SoftJointLimit l;
  for (auto& [key, value] : j.items()) {
    float* target = key == "limit"             ? &l.limit
                    : key == "bounciness"      ? &l.bounciness
                    : key == "contactDistance" ? &l.contactDistance
                                               : nullptr;
    if (!target) throw LoadError("unknown key '" + key + "' (expected limit, bounciness, contactDistance)");
    if (!value.is_number()) throw LoadError(key + ": expected a number");
    *target = value.get<float>();
  }
  out = l;
}

// Constructor and destructor are defined here because the unique_ptr member needs JointState
// complete.
CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
  if (system_) system_->Remove(this);
}

void CharacterJoint::Describe(TypeTable<CharacterJoint>& t) {
  t.Field("connectedBody", &CharacterJoint::connectedBody)
      .Field("anchor", &CharacterJoint::anchor)
      .Field("axis", &CharacterJoint::axis)
      .Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit);
}

void CharacterJoint::OnEnable() {
  World::Get().System<PhysicsWorld>().Add(this);
}

void CharacterJoint::OnDisable() {
  if (system_) system_->Remove(this);
}

bool CharacterJoint::simulated() const {
  // The state outlives its constraint: SyncJoint drops only the constraint when a body is missing,
  // so both are tested.
  return state_ && state_->constraint;
}

}  // namespace freeride
