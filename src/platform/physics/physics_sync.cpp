// PhysicsWorld's sync, run at the start of every step: the scene's bodies, standalone colliders and joints
// brought to Bullet as they now are. One at rest is recognised without the full sync, and each stage of
// that does nothing when its part is as Bullet has it.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assert.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

using namespace physics_detail;

namespace {

constexpr float kDegToRad = kPi / 180.f;
constexpr float kMinMass = 1e-7f;
constexpr float kJointErp = 0.8f;

Vector3 Abs(Vector3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

btTransform Translation(const btVector3& v) {
  return btTransform(btQuaternion::getIdentity(), v);
}

// A body's drag slows it by 1 / (1 + drag * dt) each step; Bullet's damping d keeps (1 - d)^dt of the
// speed. Matching the two per step keeps authored drags meaning what they mean in the scenes.
float DampingFor(float drag, double dt) {
  if (drag <= 0 || dt <= 0) return 0;
  double keep = std::pow(1.0 + drag * dt, -1.0 / dt);
  return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Where a member collider sits in its rigidbody's (unscaled) frame: through the local transforms in
// between, so the result does not wobble with the body's own float pose.
void RelativePose(const Transform& collider, const Transform& body, Vector3 center, Vector3& pos,
                  Quaternion& rot) {
  Vector3 p = center;
  Quaternion r;
  for (const Transform* t = &collider; t && t != &body; t = t->parent()) {
    p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
    r = t->localRotation() * r;
  }
  pos = Vector3::Scale(body.lossyScale(), p);
  rot = r.normalized();
}

btTransform JointFrame(Vector3 origin, Vector3 axis, Vector3 swing) {
  Vector3 x = axis.normalized();
  if (x.sqrMagnitude() == 0) x = Vector3::right();
  Vector3 y = (swing - x * Vector3::Dot(swing, x)).normalized();
  if (y.sqrMagnitude() == 0) {
    Vector3 ref = std::abs(x.y) < 0.9f ? Vector3::up() : Vector3::right();
    y = (ref - x * Vector3::Dot(ref, x)).normalized();
  }
  Vector3 z = Vector3::Cross(x, y);
  btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  return btTransform(m, ToBt(origin));
}

}  // namespace

// ---- sync: scene objects to Bullet

void PhysicsWorld::SortColliders() {
  for (auto* b : bodies_) b->members_.clear();
  standalone_.clear();
  for (auto* c : colliders_) {
    Rigidbody* rb = c->attachedRigidbody();
    c->body_ = rb && rb->system_ == this ? rb : nullptr;
    c->wasTrigger_ = c->isTrigger;
    if (c->body_ && !c->isTrigger) {
      c->body_->members_.push_back(c);
      if (c->state_) {  // it has just joined a body
        RemoveRecord(*c->state_);
        c->state_.reset();
      }
    } else {
      standalone_.push_back(c);
    }
  }
  sortedGeneration_ = generation_;
  sortedHierarchy_ = Transform::hierarchyStamp();
  triggersStale_ = true;  // which pairs may report can have changed
}

bool PhysicsWorld::Unchanged(const Collider& c, uint64_t stamp, const ShapeDesc& d) {
  if (d.collider != c.GetInstanceID() || d.stamp != stamp) return false;
  return d.settings.Same(c.ShapeSettings());  // the authored size may have changed without a move
}

bool PhysicsWorld::Unchanged(const Collider& c, const ShapeDesc& d) {
  return Unchanged(c, c.transform()->changeStamp(), d);
}

// A body whose settings, place, colliders and collider settings are all as Bullet has them: the common
// case of a body at rest, checked without walking into the slower full sync below.
bool PhysicsWorld::BodyInSync(const Rigidbody& b, double dt) const {
  const Record* rec = b.state_.get();
  if (!InItsWorld(rec, *b.gameObject()) || rec->mass != b.mass || rec->kinematic != b.isKinematic ||
      rec->useGravity != b.useGravity || rec->drag != b.drag || rec->angularDrag != b.angularDrag ||
      rec->dampingDt != dt || rec->customCom != b.customCenterOfMass ||
      (b.customCenterOfMass && rec->customComAt != b.centerOfMass) ||
      rec->continuous != b.continuousCollision || rec->friction != b.friction ||
      rec->bounciness != b.bounciness)
    return false;
  const Transform* t = b.transform();
  uint64_t stamp = t->changeStamp();
  if (stamp != rec->stamp || b.members_.size() != rec->descs.size()) return false;
  for (size_t i = 0; i < b.members_.size(); ++i) {
    const Collider& c = *b.members_[i];
    // Most colliders sit on the body's own object: its stamp is already known.
    if (!Unchanged(c, c.transform() == t ? stamp : c.transform()->changeStamp(), rec->descs[i])) return false;
  }
  return true;
}

// A collider standing alone, unmoved and unchanged since its last sync.
bool PhysicsWorld::StandaloneInSync(const Collider& c) const {
  const Record* rec = c.state_.get();
  if (!InItsWorld(rec, *c.gameObject()) || rec->descs.empty()) return false;
  uint64_t stamp = c.transform()->changeStamp();
  return stamp == rec->stamp && rec->trigger == c.isTrigger && rec->friction == c.friction &&
         Unchanged(c, stamp, rec->descs[0]);
}

// A joint whose bodies, connection, frames and limits are all as they were at its last full sync: no body
// came or went, none changed its centre of mass or world, and the joint's own fields are as they were.
bool PhysicsWorld::JointInSync(const CharacterJoint& j) const {
  const JointState* st = j.state_.get();
  return st && st->constraint && st->syncedGeneration == generation_ && st->syncedFrames == framesStamp_ &&
         st->connectedRef == j.connectedBody->id() && st->settings.Same(SettingsOf(j));
}

PhysicsWorld::SyncInputs PhysicsWorld::SyncInputs::Now(uint64_t generation, double dt) {
  return {generation, Transform::hierarchyStamp(), Transform::physicsStamp(), physics_detail::authoredStamp,
          dt};
}

void PhysicsWorld::Sync() {
  auto* w = World::Current();
  double dt = w ? w->time().fixedDeltaTime : 0.02;
  if (synced_ == SyncInputs::Now(generation_, dt)) return;

  bool sorted = sortedGeneration_ == generation_ && sortedHierarchy_ == Transform::hierarchyStamp();
  for (size_t i = 0; sorted && i < colliders_.size(); ++i)
    sorted = colliders_[i]->wasTrigger_ == colliders_[i]->isTrigger;
  if (!sorted) SortColliders();
  // Most objects are at rest: each is recognised inline, and only a changed one takes the full sync.
  bool clean = true;
  for (auto* b : bodies_)
    if (!BodyInSync(*b, dt)) {
      SyncBody(*b, dt);
      clean = false;
    }
  for (auto* c : standalone_)
    if (!StandaloneInSync(*c)) {
      SyncStandalone(*c);
      clean = false;
    }
  for (auto* j : joints_)
    if (!JointInSync(*j)) {
      SyncJoint(*j);
      clean = false;
    }
  // Everything is as Bullet has it: until a component comes or goes, an authored field is written or
  // something with physics under it moves, the next syncs have nothing to look at.
  synced_ = clean ? SyncInputs::Now(generation_, dt) : SyncInputs{};
}

ShapeDesc PhysicsWorld::Describe(const Collider& c, const Transform* body) {
  const Transform& t = *c.transform();
  Vector3 scale = t.lossyScale();
  ShapeDesc d;
  d.scale = Abs(scale);
  c.DescribeShape(d.scale, d);
  d.collider = c.GetInstanceID();
  d.stamp = t.changeStamp();
  d.settings.Take(c.ShapeSettings());
  if (body) {
    RelativePose(t, *body, d.center, d.pos, d.rot);
  } else {
    d.pos = Vector3::Scale(scale, d.center);
  }
  return d;
}

// A body is brought up to date in stages, each doing nothing when its part is as Bullet has it: the shape
// (its colliders and centre of mass), the mass, the world it lives in, its place, then gravity, the sweep
// and damping.
void PhysicsWorld::SyncBody(Rigidbody& b, double dt) {
  Space& space = SpaceOf(*b.gameObject(), b.state_.get());
  if (!b.state_) b.state_ = std::make_unique<Record>();
  Record& rec = *b.state_;
  FREERIDE_ASSERT(rec.kind == Record::Kind::Body);

  bool shapeChanged = BodyShapeChanged(b, rec);
  bool kinematic = b.isKinematic;
  bool massChanged = shapeChanged || rec.kinematic != kinematic || rec.mass != b.mass;
  if (rec.object && rec.space && (rec.space != &space || shapeChanged || rec.kinematic != kinematic)) {
    if (rec.space != &space) DropJointsOf(rec);  // rebuilt in the new world by SyncJoint
    rec.space->world->removeRigidBody(rec.object.get());
    rec.space->changed = true;
    rec.space = nullptr;
    ++framesStamp_;
  }
  if (shapeChanged) BuildBodyShape(b, rec);
  FREERIDE_ASSERT(rec.object && rec.leaves.size() == rec.descs.size());
  if (massChanged) ApplyMass(b, rec, space);
  if (!rec.space) {
    space.world->addRigidBody(rec.object.get());
    space.changed = true;
    rec.space = &space;
    ++framesStamp_;
    rec.useGravity = !b.useGravity;  // addRigidBody set the world's gravity: apply the flag below again
  }
  PlaceBody(b, rec, space);
  ApplyBodySettings(b, rec, space, dt);
}

// Whether the body's compound must be built again: new, other colliders or a new centre of mass. Colliders
// carried along by the body keep their shape and are judged against what they were last built from.
bool PhysicsWorld::BodyShapeChanged(const Rigidbody& b, Record& rec) {
  const std::vector<Collider*>& members = b.members_;
  // A new centre of mass is built like a new shape: the compound's children move around it.
  bool changed = !rec.object || members.size() != rec.descs.size() || rec.customCom != b.customCenterOfMass ||
                 (b.customCenterOfMass && rec.customComAt != b.centerOfMass);
  for (size_t i = 0; !changed && i < members.size(); ++i) {
    ShapeDesc& built = rec.descs[i];
    if (Unchanged(*members[i], built)) continue;
    ShapeDesc now = Describe(*members[i], b.transform());
    changed = !now.SameAs(built);
    built.TakeInputs(now);
  }
  return changed;
}

// The compound of the body's colliders around their centre of mass (or the authored one), at uniform
// density, with its inertia per unit of mass; a new body gets its Bullet object here.
void PhysicsWorld::BuildBodyShape(Rigidbody& b, Record& rec) {
  const Transform* t = b.transform();
  std::vector<ShapeDesc> descs;
  descs.reserve(b.members_.size());
  for (auto* c : b.members_) descs.push_back(Describe(*c, t));

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(descs.size()));
  std::vector<std::unique_ptr<btCollisionShape>> leaves;
  float total = 0;
  Vector3 com;
  for (auto& d : descs) {
    float v = std::max(d.Volume(), 1e-9f);
    total += v;
    com += d.pos * v;
  }
  if (total > 0 && !descs.empty()) com = com / total;
  if (b.customCenterOfMass) com = Vector3::Scale(t->lossyScale(), b.centerOfMass);
  rec.customCom = b.customCenterOfMass;
  rec.customComAt = b.centerOfMass;
  // The inertia is approximated: it is kept diagonal in the object's frame. Each collider's own inertia is
  // turned into that frame by the squares of its rotation's entries and moved to the centre of mass by the
  // parallel-axis rule, and the products of inertia are dropped: exact for colliders square to the body,
  // close enough for the tilted pieces of a car or a prop.
  btVector3 inertia(0, 0, 0);
  for (size_t i = 0; i < descs.size(); ++i) {
    auto leaf = descs[i].Make();
    leaf->setUserIndex(static_cast<int>(i));
    float share = std::max(descs[i].Volume(), 1e-9f) / total;
    btVector3 local;
    leaf->calculateLocalInertia(share, local);
    btMatrix3x3 r(ToBt(descs[i].rot));
    Vector3 d = descs[i].pos - com;
    for (int k = 0; k < 3; ++k) {
      float rotated = 0;
      for (int m = 0; m < 3; ++m) rotated += r[k][m] * r[k][m] * local[m];
      inertia[k] += rotated;
    }
    inertia += btVector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) * share;
    compound->addChildShape(btTransform(ToBt(descs[i].rot), ToBt(descs[i].pos - com)), leaf.get());
    leaves.push_back(std::move(leaf));
  }
  if (descs.empty()) inertia = btVector3(1, 1, 1) / 6.f;  // a unit cube's, for a body without colliders
  rec.unitInertia = inertia;
  rec.com = ToBt(com);
  // Bullet bounds the speeds one by one: a moving or a turning body alone stays under the energy.
  float turning = std::max({inertia.x(), inertia.y(), inertia.z(), 1e-6f});
  float linearSleep = std::sqrt(2 * kSleepEnergy), angularSleep = std::sqrt(2 * kSleepEnergy / turning);
  rec.descs = std::move(descs);
  if (rec.object) {
    rec.object->setCollisionShape(compound.get());
    rec.stamp = ~uint64_t{0};  // the centre of mass may have moved: PlaceBody puts the body again
  } else {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound.get(), inertia);
    rec.object = std::make_unique<btRigidBody>(info);
    rec.object->setUserPointer(&rec);
    rec.object->setCenterOfMassTransform(PoseOf(*t) * rec.ComOffset());
    rec.object->setLinearVelocity(ToBt(b.pendingVelocity_));
    rec.object->setAngularVelocity(ToBt(b.pendingAngularVelocity_));
    rec.stamp = t->changeStamp();
  }
  rec.object->setSleepingThresholds(linearSleep, angularSleep);
  rec.leaves = std::move(leaves);  // after the compound took the new children
  rec.shape = std::move(compound);
  rec.shapeStamp = ++shapeStamps_;
  rec.continuous = !b.continuousCollision;  // the sweep's size follows the shape: set it again
}

// Mass and inertia, or none for a kinematic body (which Bullet would otherwise take for a static one).
void PhysicsWorld::ApplyMass(const Rigidbody& b, Record& rec, Space& space) {
  btRigidBody& body = *rec.object;
  if (b.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                           ~btCollisionObject::CF_STATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    float m = std::max(b.mass.value(), kMinMass);
    body.setMassProps(m, rec.unitInertia * m);
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  rec.kinematic = b.isKinematic;
  rec.mass = b.mass;
  space.changed = true;
}

// Moved by its transform: a teleport, which keeps a dynamic body's velocity and gives a kinematic one none
// (it pushes nothing by being placed).
void PhysicsWorld::PlaceBody(const Rigidbody& b, Record& rec, Space& space) {
  const Transform* t = b.transform();
  if (t->changeStamp() == rec.stamp) return;
  btRigidBody& body = *rec.object;
  body.setCenterOfMassTransform(PoseOf(*t) * rec.ComOffset());
  body.activate(true);
  space.world->updateSingleAabb(&body);
  space.changed = true;
  rec.stamp = t->changeStamp();
}

// Gravity on or off, the sweep against thin walls, the drags as Bullet's damping for this step length, and
// the surface.
void PhysicsWorld::ApplyBodySettings(const Rigidbody& b, Record& rec, Space& space, double dt) {
  btRigidBody& body = *rec.object;
  if (rec.useGravity != b.useGravity) {
    if (b.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(ToBt(gravity_));
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    body.activate(true);
    space.changed = true;
    rec.useGravity = b.useGravity;
  }
  if (rec.continuous != b.continuousCollision) {
    // Swept once a step moves it further than its thinnest half; the sphere fits inside it.
    float thinnest = 0;
    if (b.continuousCollision) {
      btVector3 lo, hi;
      rec.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 extent = hi - lo;
      thinnest = std::max(extent[extent.minAxis()] / 2, kMinDim);
    }
    body.setCcdMotionThreshold(thinnest);
    body.setCcdSweptSphereRadius(thinnest * 0.9f);
    rec.continuous = b.continuousCollision;
  }
  if (rec.drag != b.drag || rec.angularDrag != b.angularDrag || rec.dampingDt != dt) {
    body.setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
    space.changed = true;
    rec.drag = b.drag;
    rec.angularDrag = b.angularDrag;
    rec.dampingDt = dt;
  }
  if (rec.friction != b.friction || rec.bounciness != b.bounciness) {
    body.setFriction(std::max(b.friction.value(), 0.f));
    body.setRestitution(std::clamp(b.bounciness.value(), 0.f, 1.f));
    space.changed = true;
    rec.friction = b.friction;
    rec.bounciness = b.bounciness;
  }
}

void PhysicsWorld::SyncStandalone(Collider& c) {
  Transform* t = c.transform();
  Space& space = SpaceOf(*c.gameObject(), c.state_.get());
  if (!c.state_) c.state_ = std::make_unique<Record>();
  Record& rec = *c.state_;
  rec.kind = Record::Kind::Collider;
  FREERIDE_ASSERT(!rec.object || rec.descs.size() == 1);

  bool shapeChanged = !rec.object || rec.descs.empty();
  ShapeDesc d;
  if (shapeChanged || !Unchanged(c, rec.descs[0])) {
    d = Describe(c, nullptr);
    if (!shapeChanged) {
      shapeChanged = !rec.descs[0].SameAs(d);
      rec.descs[0].TakeInputs(d);  // moved along, same shape: judged against what it was built from
    }
  }
  int responseFlag = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  bool flagsChanged = rec.object && (rec.object->getCollisionFlags() &
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE) != responseFlag;
  bool moved = rec.object && t->changeStamp() != rec.stamp;
  bool becomesKinematic = moved && !rec.moved;

  if (rec.object && rec.space && (rec.space != &space || shapeChanged || flagsChanged || becomesKinematic)) {
    rec.space->world->removeRigidBody(rec.object.get());
    rec.space->changed = true;
    rec.space = nullptr;
  }
  if (becomesKinematic) rec.moved = true;

  if (shapeChanged) {
    auto shape = d.Make();
    shape->setUserIndex(0);
    rec.com = ToBt(d.pos);
    rec.descs = {d};
    if (rec.object) {
      rec.object->setCollisionShape(shape.get());
    } else {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get(), btVector3(0, 0, 0));
      rec.object = std::make_unique<btRigidBody>(info);
      rec.object->setUserPointer(&rec);
    }
    rec.shape = std::move(shape);
    rec.shapeStamp = ++shapeStamps_;
  }
  btRigidBody& obj = *rec.object;
  bool added = false;
  if (!rec.space) {
    int flags = obj.getCollisionFlags() &
                ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_STATIC_OBJECT);
    flags |= responseFlag |
             (rec.moved ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    obj.setCollisionFlags(flags);
    rec.trigger = c.isTrigger;
    if (rec.moved) obj.setActivationState(DISABLE_DEACTIVATION);
    space.world->addRigidBody(&obj);
    rec.space = &space;
    added = true;
  }
  if (rec.friction != c.friction) {
    obj.setFriction(std::max(c.friction.value(), 0.f));
    space.changed = true;
    rec.friction = c.friction;
  }
  if (added || t->changeStamp() != rec.stamp) {
    obj.setCenterOfMassTransform(PoseOf(*t) * rec.ComOffset());  // placed, not swept
    if (rec.moved) obj.activate(true);
    space.world->updateSingleAabb(&obj);
    space.changed = true;
    rec.stamp = t->changeStamp();
  }
}

void PhysicsWorld::SyncJoint(CharacterJoint& j) {
  if (!j.state_) j.state_ = std::make_unique<JointState>();
  JointState& st = *j.state_;
  if (st.selfGeneration != generation_ || !st.self) {
    st.self = j.gameObject()->GetComponent<Rigidbody>();
    st.selfGeneration = generation_;
  }
  Rigidbody* self = st.self.get();
  Record* rb =
      self && self->system_ == this && self->state_ && self->state_->space ? self->state_.get() : nullptr;
  if (!rb) {
    DropJoint(j);
    if (!st.warned) {
      Log::Warning("CharacterJoint on '{}' needs an enabled Rigidbody on its object", j.gameObject()->name());
      st.warned = true;
    }
    return;
  }
  Rigidbody* conn = j.connectedBody->get();
  if (conn == self) conn = nullptr;
  Record* ra =
      conn && conn->system_ == this && conn->state_ && conn->state_->space ? conn->state_.get() : nullptr;
  if (ra && ra->space != rb->space) {
    DropJoint(j);
    if (!st.warned) {
      Log::Warning("CharacterJoint on '{}': the connected body is in another scene; the joint is off",
                   j.gameObject()->name());
      st.warned = true;
    }
    return;
  }
  st.warned = false;
  uint64_t connId = ra ? conn->GetInstanceID() : 0;

  if (!st.captured || st.connectedId != connId || st.anchor != j.anchor || st.axis != j.axis ||
      st.swingAxis != j.swingAxis) {
    DropJoint(j);
    Transform* t = self->transform();
    st.frameB = JointFrame(Vector3::Scale(t->lossyScale(), j.anchor), j.axis, j.swingAxis);
    btTransform world = PoseOf(*t) * st.frameB;
    st.frameA = ra ? PoseOf(*conn->transform()).inverse() * world : world;
    st.captured = true;
    st.connectedId = connId;
    st.anchor = j.anchor;
    st.axis = j.axis;
    st.swingAxis = j.swingAxis;
  }

  btRigidBody* a = ra ? ra->object.get() : nullptr;
  btRigidBody* b = rb->object.get();
  btVector3 comA = ra ? ra->com : btVector3(0, 0, 0);
  if (st.constraint && (st.a != a || st.b != b || st.space != rb->space)) DropJoint(j);
  auto frames = [&] { return std::pair{Translation(-comA) * st.frameA, Translation(-rb->com) * st.frameB}; };
  if (!st.constraint) {
    auto [fa, fb] = frames();
    btRigidBody& bodyA = a ? *a : config_->fixedBody;
    st.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, *b, fa, fb, RO_XYZ);
    for (int axis = 0; axis < 6; ++axis) {
      if (axis < 3) st.constraint->setLimit(axis, 0, 0);
      // Bullet's default error correction lets the anchor stretch under load.
      st.constraint->setParam(BT_CONSTRAINT_STOP_ERP, kJointErp, axis);
    }
    rb->space->world->addConstraint(st.constraint.get(), true);  // jointed bodies do not collide
    st.space = rb->space;
    st.a = a;
    st.b = b;
    st.comA = comA;
    st.comB = rb->com;
    st.limitsApplied = false;
    rb->space->changed = true;
  } else if (st.comA != comA || st.comB != rb->com) {
    auto [fa, fb] = frames();
    st.constraint->setFrames(fa, fb);
    st.comA = comA;
    st.comB = rb->com;
    rb->space->changed = true;
  }

  if (!st.limitsApplied || st.low != j.lowTwistLimit || st.high != j.highTwistLimit ||
      st.swing1 != j.swing1Limit || st.swing2 != j.swing2Limit) {
    float lo = std::clamp(j.lowTwistLimit->limit, -180.f, 180.f);
    float hi = std::clamp(j.highTwistLimit->limit, -180.f, 180.f);
    if (lo > hi) std::swap(lo, hi);
    // The middle Euler axis of Bullet's decomposition spans only +-90 degrees.
    float s1 = std::clamp(j.swing1Limit->limit, 0.f, 90.f);
    float s2 = std::clamp(j.swing2Limit->limit, 0.f, 180.f);
    auto& c = *st.constraint;
    // Bullet measures the twist the other way round.
    c.setLimit(3, -hi * kDegToRad, -lo * kDegToRad);
    c.setLimit(4, -s1 * kDegToRad, s1 * kDegToRad);
    c.setLimit(5, -s2 * kDegToRad, s2 * kDegToRad);
    c.getRotationalLimitMotor(0)->m_bounce =
        std::clamp(std::max(j.lowTwistLimit->bounciness, j.highTwistLimit->bounciness), 0.f, 1.f);
    c.getRotationalLimitMotor(1)->m_bounce = std::clamp(j.swing1Limit->bounciness, 0.f, 1.f);
    c.getRotationalLimitMotor(2)->m_bounce = std::clamp(j.swing2Limit->bounciness, 0.f, 1.f);
    st.low = j.lowTwistLimit;
    st.high = j.highTwistLimit;
    st.swing1 = j.swing1Limit;
    st.swing2 = j.swing2Limit;
    st.limitsApplied = true;
    b->activate(true);
    if (a) a->activate(true);
    rb->space->changed = true;
  }
  st.syncedGeneration = generation_;
  st.syncedFrames = framesStamp_;
  st.connectedRef = j.connectedBody->id();
  st.settings.Take(SettingsOf(j));
}

}  // namespace freeride
