/*
 * Gives game code its handle on one simulated body, forwarding calls to the Bullet object in
 * state_. Enabling registers the body with PhysicsWorld, and disabling removes it. Velocity calls
 * work without a Bullet object by falling back on pending values, whereas pushes go through
 * Built(), which may run a sync first. Poses are read from Bullet while the object exists and from
 * the transform otherwise.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/world.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/physics_world.h"

namespace freeride {

using namespace physics_detail;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // PhysicsWorld lists bodies by raw pointer, so one still registered here must be taken out
  // before its memory goes.
  if (system_) system_->Remove(this, false);
}

void Rigidbody::Describe(TypeTable<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("customCenterOfMass", &Rigidbody::customCenterOfMass)
      .Field("centerOfMass", &Rigidbody::centerOfMass)
      .Field("continuousCollision", &Rigidbody::continuousCollision)
      .Field("friction", &Rigidbody::friction)
      .Field("bounciness", &Rigidbody::bounciness)
      .Op("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() {
  World::Get().System<PhysicsWorld>().Add(this);
}

void Rigidbody::OnDisable() {
  if (system_) system_->Remove(this);
}

Record* Rigidbody::Built() const {
  if (!system_) return nullptr;
  // Syncs only when the body is in no space, so repeated pushes on a built body skip that cost.
  // The sync may still leave it without one, hence the second test.
  if (!state_ || !state_->space) system_->Sync();
  return state_ && state_->space ? state_.get() : nullptr;
}

Vector3 Rigidbody::velocity() const {
  return state_ && state_->object ? FromBt(state_->object->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (state_ && state_->object) {
    state_->object->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so without this the new velocity would have no effect.
    state_->object->activate(true);
  } else {
    pendingVelocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return state_ && state_->object ? FromBt(state_->object->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (state_ && state_->object) {
    state_->object->setAngularVelocity(ToBt(w));
    state_->object->activate(true);
  } else {
    pendingAngularVelocity_ = w;
  }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (force == Vector3::zero()) return;  // a push of nothing wakes nothing
  Record* rec = Built();
  // A push on a body that is not simulated or is kinematic is dropped, not kept for later as a
  // velocity is.
  if (!rec || rec->kinematic) return;
  btRigidBody& body = *rec->object;
  // Mass as Bullet has it, not the authored field, which may have changed since the last sync. An
  // inverse mass of 0 gives 0 rather than a division by zero.
  btScalar m = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels Bullet's later division: an acceleration of 10 on mass 2
      // becomes force 20, which again yields 10.
      body.applyCentralForce(ToBt(force) * m);
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      body.applyCentralImpulse(ToBt(force) * m);
      break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (torque == Vector3::zero()) return;
  Record* rec = Built();
  if (!rec || rec->kinematic) return;
  btRigidBody& body = *rec->object;
  float dt = World::Get().time().fixedDeltaTime;
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(ToBt(torque));
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      // Changes the spin directly, so inertia plays no part: a torque of 10 with a 0.02 s step
      // adds 0.2 rad/s.
      body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque) * dt);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque));
      break;
  }
  body.activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 point) {
  if (force == Vector3::zero()) return;
  Record* rec = Built();
  if (!rec || rec->kinematic) return;
  btRigidBody& body = *rec->object;
  // Bullet wants the offset from the centre of mass, not a world point: force (0,10,0) applied 1
  // along x from it also gives torque (0,0,10).
  body.applyForce(ToBt(force), ToBt(point) - body.getCenterOfMassPosition());
  // Only a sleeping body is woken: one held up by forces that balance (a car on its springs) must still
  // be able to fall asleep once it stops moving.
  if (!body.isActive()) body.activate(true);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 point) const {
  if (!state_ || !state_->object) return pendingVelocity_;
  const btRigidBody& body = *state_->object;
  return FromBt(body.getVelocityInLocalPoint(ToBt(point) - body.getCenterOfMassPosition()));
}

float Rigidbody::contactImpulse() const {
  // The stamp must match the world's step count, so an older impulse reads as 0 without being
  // cleared: stamp 7 at step 8 gives 0.
  return system_ && state_ && state_->impulseStep == system_->steps_ ? state_->contactImpulse : 0.f;
}

Vector3 Rigidbody::contactPush() const {
  return system_ && state_ && state_->impulseStep == system_->steps_ ? state_->contactPush : Vector3::zero();
}

Vector3 Rigidbody::position() const {
  if (!state_ || !state_->object) return transform()->position();
  // Bullet's transform sits at the centre of mass, so the offset is undone: with an unrotated body
  // at (0,2,0) and offset (0,-0.5,0), the object's origin is (0,2.5,0).
  return FromBt((state_->object->getWorldTransform() * state_->ComOffset().inverse()).getOrigin());
}

Quaternion Rigidbody::rotation() const {
  if (!state_ || !state_->object) return transform()->rotation();
  return FromBt(state_->object->getWorldTransform().getRotation());
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!state_ || !state_->object) return transform()->position();
  return FromBt(state_->object->getCenterOfMassPosition());
}

bool Rigidbody::IsSleeping() const {
  return state_ && state_->object && !state_->object->isActive();
}

void Rigidbody::WakeUp() {
  if (Record* rec = Built()) rec->object->activate(true);
}

}  // namespace freeride
