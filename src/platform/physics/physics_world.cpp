#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "platform/engine/assert.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_state.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/row_solver.h"

namespace freeride {

using namespace physics_detail;

namespace {

constexpr float kDegToRad = kPi / 180.f;
constexpr float kPoseTolerance = 1e-4f;   // relative placements closer than this are the same
constexpr float kMaxRayDistance = 10000;  // an "endless" ray, short enough for float precision
constexpr float kMinMass = 1e-7f;
constexpr int kSolverIterations = 20;  // jointed chains stay tight
constexpr float kJointErp = 0.8f;

Vector3 Abs(Vector3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

bool Near(Vector3 a, Vector3 b) {
  return std::abs(a.x - b.x) <= kPoseTolerance && std::abs(a.y - b.y) <= kPoseTolerance &&
         std::abs(a.z - b.z) <= kPoseTolerance;
}

bool Near(Quaternion a, Quaternion b) {
  // q and -q are one rotation.
  float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return d >= 1 - kPoseTolerance * kPoseTolerance;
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

int Depth(const Transform* t) {
  int d = 0;
  for (t = t->parent(); t; t = t->parent()) ++d;
  return d;
}

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  explicit OverlapCollector(const btCollisionObject* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return obj != self && obj->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (point.getDistance() > 0) return 0;  // the closest points of two shapes apart
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    auto* rec = static_cast<const Record*>(other->getCollisionObject()->getUserPointer());
    if (!rec || other->getCollisionObject() == self) return 0;
    int leaf = other->getCollisionShape()->getUserIndex();
    if (leaf < 0) leaf = other->m_index;
    found.push_back(rec->ColliderAt(leaf));
    return 0;
  }
  const btCollisionObject* self;
  std::vector<uint64_t> found;
};

// Bullet's contact test of one object against the world (the same broadphase query and the same pair
// test), answered from the trigger's pairs of the last look where both sides stand as they did.
struct CachedContactTest : btBroadphaseAabbCallback {
  CachedContactTest(btCollisionWorld& w, Record& r) : world(w), rec(r), collector(r.object.get()) {}

  void Run() {
    btCollisionObject* self = rec.object.get();
    std::swap(old, rec.overlaps);
    rec.overlaps.pairs.clear();
    rec.overlaps.ids.clear();
    btVector3 lo, hi;
    self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
    world.getBroadphase()->aabbTest(lo, hi, *this);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    btCollisionObject* self = rec.object.get();
    if (other == self || !collector.needsCollision(other->getBroadphaseHandle())) return true;
    PairOverlaps::Pair pair{rec.shapeStamp, static_cast<const Record*>(other->getUserPointer())->shapeStamp,
                            self->getWorldTransform(), other->getWorldTransform()};
    pair.first = static_cast<uint32_t>(rec.overlaps.ids.size());
    auto same = [](const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto known = std::find_if(old.pairs.begin(), old.pairs.end(), [&](const PairOverlaps::Pair& p) {
      return p.selfShape == pair.selfShape && p.otherShape == pair.otherShape &&
             same(p.selfPose, pair.selfPose) && same(p.otherPose, pair.otherPose);
    });
    if (known != old.pairs.end()) {
      rec.overlaps.ids.insert(rec.overlaps.ids.end(), old.ids.begin() + known->first,
                              old.ids.begin() + known->first + known->count);
    } else {
      collector.found.clear();
      world.contactPairTest(self, other, collector);
      rec.overlaps.ids.insert(rec.overlaps.ids.end(), collector.found.begin(), collector.found.end());
    }
    pair.count = static_cast<uint32_t>(rec.overlaps.ids.size()) - pair.first;
    rec.overlaps.pairs.push_back(pair);
    return true;
  }

  btCollisionWorld& world;
  Record& rec;
  OverlapCollector collector;
  PairOverlaps old;
};

struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(std::function<bool(uint64_t)> a, bool solid, const btCollisionObject* s)
      : accept(std::move(a)), solidOnly(solid), skip(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == skip || obj->getUserPointer() == nullptr) return false;
    return !solidOnly || !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* rec = static_cast<const Record*>(r.m_collisionObject->getUserPointer());
    int leaf = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    uint64_t id = rec ? rec->ColliderAt(leaf) : 0;
    if (!id || r.m_hitFraction >= m_closestHitFraction || !accept(id)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = id;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  std::function<bool(uint64_t)> accept;
  bool solidOnly;
  const btCollisionObject* skip;
  uint64_t collider = 0;
  btVector3 normal{0, 0, 0};
};

// The exact crossing of the segment from `from` to `to` into a box of half extents `half` placed at
// `pose`: the fraction along the segment and the face's normal. False when it misses or starts inside.
bool BoxCrossing(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
                 btScalar& fraction, btVector3& normal) {
  const btTransform inv = pose.inverse();
  const btVector3 a = inv * from, d = inv * to - a;
  btScalar enter = 0, leave = 1;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) {
      if (a[k] < -half[k] || a[k] > half[k]) return false;
      continue;
    }
    btScalar t1 = (-half[k] - a[k]) / d[k], t2 = (half[k] - a[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = k;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;
  btVector3 n(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  fraction = enter;
  normal = pose.getBasis() * n;
  return true;
}

// A ray through the broadphase. Bullet's own test against a convex shape stops somewhere within its
// margin, a centimetre or two off and different from step to step (a wheel standing on that would
// shake), and costs an iterative cast each time: boxes (the ground, most of the scenery, car bodies) are
// crossed exactly instead, and only other shapes go to Bullet.
struct RayWalk : btBroadphaseRayCallback {
  RayWalk(const btVector3& f, const btVector3& t, RayCollector& c) : from(f), to(t), cb(c) {
    btVector3 dir = (t - f).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(t - f);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == 0) return false;
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    if (!cb.needsCollision(p)) return true;
    auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& pose = obj->getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Offer(obj, nullptr, pose, static_cast<const btBoxShape*>(shape));
    } else if (shape->isCompound() && BoxesOnly(*static_cast<const btCompoundShape*>(shape))) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        btCollisionWorld::LocalShapeInfo info{i, i};
        Offer(obj, &info, pose * compound->getChildTransform(i),
              static_cast<const btBoxShape*>(compound->getChildShape(i)));
      }
    } else {
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), obj, shape, pose, cb);
    }
    return true;
  }
  static bool BoxesOnly(const btCompoundShape& c) {
    for (int i = 0; i < c.getNumChildShapes(); ++i)
      if (c.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return true;
  }
  void Offer(const btCollisionObject* obj, btCollisionWorld::LocalShapeInfo* info, const btTransform& pose,
             const btBoxShape* box) {
    btScalar fraction;
    btVector3 normal;
    if (!BoxCrossing(pose, box->getHalfExtentsWithMargin(), from, to, fraction, normal)) return;
    if (fraction >= cb.m_closestHitFraction) return;
    btCollisionWorld::LocalRayResult r(obj, info, normal, fraction);
    cb.addSingleResult(r, true);
  }
  btVector3 from, to;
  RayCollector& cb;
};

}  // namespace

// ---- ShapeDesc

bool ShapeDesc::SameAs(const ShapeDesc& o) const {
  return kind == o.kind && dims == o.dims && direction == o.direction && collider == o.collider &&
         Near(pos, o.pos) && Near(rot, o.rot);
}

float ShapeDesc::Volume() const {
  switch (kind) {
    case Kind::Box:
      return 8 * dims.x * dims.y * dims.z;
    case Kind::Sphere:
      return 4.f / 3.f * kPi * dims.x * dims.x * dims.x;
    case Kind::Capsule: {
      float r = dims.x, cylinder = std::max(0.f, dims.y - 2 * r);
      return kPi * r * r * cylinder + 4.f / 3.f * kPi * r * r * r;
    }
  }
  return 0;
}

std::unique_ptr<btCollisionShape> ShapeDesc::Make() const {
  switch (kind) {
    case Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(dims));
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(dims.x);
    case Kind::Capsule: {
      float r = dims.x, cylinder = dims.y - 2 * r;
      if (cylinder <= kMinDim) return std::make_unique<btSphereShape>(r);
      if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the World's systems go; whatever is left lets go of Bullet here.
  for (auto* j : std::vector<CharacterJoint*>(joints_)) Remove(j);
  for (auto* b : std::vector<Rigidbody*>(bodies_)) Remove(b);
  for (auto* c : std::vector<Collider*>(colliders_)) Remove(c);
  spaces_.clear();
}

Space& PhysicsWorld::SpaceFor(SceneHandle scene) {
  auto& slot = spaces_[scene];
  if (!slot) {
    if (!config_) config_ = std::make_unique<Config>();
    auto s = std::make_unique<Space>();
    s->scene = scene;
    s->broadphase = std::make_unique<btDbvtBroadphase>();
    s->dispatcher = std::make_unique<btCollisionDispatcher>(config_->configuration.get());
#if defined(__SSE2__)
    s->solver = std::make_unique<Sse2Solver>();
#else
    s->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
#endif
    s->world = std::make_unique<btDiscreteDynamicsWorld>(s->dispatcher.get(), s->broadphase.get(),
                                                         s->solver.get(), config_->configuration.get());
    s->world->setGravity(ToBt(gravity_));
    s->world->getSolverInfo().m_numIterations = kSolverIterations;
    // Sleeping and static objects keep their boxes; every teleport below updates its own.
    s->world->setForceUpdateAllAabbs(false);
    slot = std::move(s);
  }
  return *slot;
}

Space& PhysicsWorld::SpaceOf(const GameObject& object, Record* rec) {
  return InItsWorld(rec, object) ? *rec->space : SpaceFor(object.scene());
}

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  for (auto& [scene, space] : spaces_) {
    space->world->setGravity(ToBt(g));
    space->changed = true;
  }
  for (auto* b : bodies_)
    if (b->state_ && b->state_->object) b->state_->object->activate(true);
}

SceneHandle PhysicsWorld::SceneOf(const Rigidbody& body) const {
  return body.state_ && body.state_->space ? body.state_->space->scene : -1;
}

// ---- registration

void PhysicsWorld::Add(Rigidbody* body) {
  if (body->system_ == this) return;
  body->system_ = this;
  body->transform()->WatchForPhysics(1);
  bodies_.push_back(body);
  ++generation_;
}

void PhysicsWorld::Remove(Rigidbody* body, bool unwatch) {
  if (body->system_ != this) return;
  if (unwatch) body->transform()->WatchForPhysics(-1);
  std::erase(bodies_, body);
  if (body->state_) {
    DropJointsOf(*body->state_);
    RemoveRecord(*body->state_);
    body->state_.reset();
  }
  body->pendingVelocity_ = {};
  body->pendingAngularVelocity_ = {};
  body->members_.clear();
  body->system_ = nullptr;
  ++generation_;
}

void PhysicsWorld::Add(Collider* collider) {
  if (collider->system_ == this) return;
  collider->system_ = this;
  collider->transform()->WatchForPhysics(1);
  colliders_.push_back(collider);
  ++generation_;
}

void PhysicsWorld::Remove(Collider* collider, bool unwatch) {
  if (collider->system_ != this) return;
  if (unwatch) collider->transform()->WatchForPhysics(-1);
  std::erase(colliders_, collider);
  if (collider->state_) {
    RemoveRecord(*collider->state_);
    collider->state_.reset();
  }
  // Leaving the simulation ends its overlaps without an exit.
  uint64_t id = collider->GetInstanceID();
  std::erase_if(overlaps_, [id](const auto& p) { return p.first == id || p.second == id; });
  collider->body_ = nullptr;
  collider->system_ = nullptr;
  ++generation_;
}

void PhysicsWorld::Add(CharacterJoint* joint) {
  if (joint->system_ == this) return;
  joint->system_ = this;
  joints_.push_back(joint);
  ++generation_;
}

void PhysicsWorld::Remove(CharacterJoint* joint) {
  if (joint->system_ != this) return;
  std::erase(joints_, joint);
  DropJoint(*joint);
  joint->state_.reset();
  joint->system_ = nullptr;
  ++generation_;
}

void PhysicsWorld::RemoveRecord(Record& rec) {
  if (rec.object && rec.space) {
    rec.space->world->removeRigidBody(rec.object.get());
    rec.space->changed = true;
  }
  rec.space = nullptr;
  ++framesStamp_;
  rec.object.reset();
  rec.shape.reset();
  rec.leaves.clear();
  rec.descs.clear();
}

void PhysicsWorld::DropJoint(CharacterJoint& joint) {
  auto* st = joint.state_.get();
  if (!st || !st->constraint) return;
  if (st->space) {
    st->space->world->removeConstraint(st->constraint.get());
    st->space->changed = true;
  }
  st->constraint.reset();
  st->a = st->b = nullptr;
  st->space = nullptr;
}

void PhysicsWorld::DropJointsOf(const Record& rec) {
  if (!rec.object) return;
  for (auto* j : joints_)
    if (j->state_ && j->state_->constraint &&
        (j->state_->a == rec.object.get() || j->state_->b == rec.object.get()))
      DropJoint(*j);
}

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
      rec->continuous != b.continuousCollision)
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
  return stamp == rec->stamp && rec->trigger == c.isTrigger && Unchanged(c, stamp, rec->descs[0]);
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

// Gravity on or off, the sweep against thin walls, and the drags as Bullet's damping for this step length.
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

// ---- the step

namespace {
bool AnyDynamicAwake(btDiscreteDynamicsWorld& world) {
  auto& bodies = world.getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i)
    if (!bodies[i]->isKinematicObject() && bodies[i]->isActive()) return true;
  return false;
}
}  // namespace

void PhysicsWorld::FixedStep(double dt) {
  Sync();
  ++steps_;
  bool stepped = false;
  for (auto& [scene, space] : spaces_) {
    if (!space->changed && !AnyDynamicAwake(*space->world)) continue;
    space->world->stepSimulation(static_cast<btScalar>(dt), 0);
    space->changed = false;
    stepped = true;
    CollectContactImpulses(*space);
  }
  // Colliders standing alone move only with a body written back here (the sync placed the others). Only a
  // stepped world has an awake body to write back: skipped, every one of its bodies sleeps.
  if (stepped && WriteBack()) UpdateStandalonePoses();
  // Overlaps change only when something moved or changed; a world at rest has nothing to report.
  for (auto& [scene, space] : spaces_) stepped = stepped || space->changed;
  if (stepped || triggersStale_) DetectTriggers();
  triggersStale_ = false;
}

void PhysicsWorld::CollectContactImpulses(Space& space) {
  btDispatcher& dispatcher = *space.dispatcher;
  for (int m = 0, n = dispatcher.getNumManifolds(); m < n; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    float impulse = 0;
    for (int p = 0; p < manifold->getNumContacts(); ++p)
      impulse += manifold->getContactPoint(p).getAppliedImpulse();
    if (impulse <= 0) continue;
    for (const btCollisionObject* obj : {manifold->getBody0(), manifold->getBody1()}) {
      auto* rec = static_cast<Record*>(obj->getUserPointer());
      if (!rec || rec->kind != Record::Kind::Body) continue;
      if (rec->impulseStep != steps_) {
        rec->impulseStep = steps_;
        rec->contactImpulse = 0;
      }
      rec->contactImpulse += impulse;
    }
  }
}

bool PhysicsWorld::WriteBack() {
  // Parents first, so a child body is not carried off by its parent's write.
  std::vector<std::pair<int, Rigidbody*>>& moving = moving_;
  moving.clear();
  for (auto* b : bodies_) {
    Record* rec = b->state_.get();
    if (rec && rec->space && !rec->kinematic && rec->object->isActive())
      moving.emplace_back(Depth(b->transform()), b);
  }
  std::stable_sort(moving.begin(), moving.end(), [](auto& x, auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : moving) {
    btTransform pose = b->state_->object->getWorldTransform() * b->state_->ComOffset().inverse();
    b->transform()->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  }
  // Only the written ones: a body carried by a moving parent follows it at the next sync.
  for (auto& [depth, b] : moving) b->state_->stamp = b->transform()->changeStamp();
  return !moving.empty();
}

void PhysicsWorld::UpdateStandalonePoses() {
  for (auto* c : colliders_) {
    Record* rec = c->state_.get();
    if (!rec || !rec->space || c->transform()->changeStamp() == rec->stamp) continue;
    SyncStandalone(*c);
  }
}

void PhysicsWorld::DetectTriggers() {
  std::set<std::pair<uint64_t, uint64_t>> now;
  for (auto* c : colliders_) {
    Record* rec = c->state_.get();
    if (!c->isTrigger || !rec || !rec->space) continue;
    CachedContactTest test(*rec->space->world, *rec);
    test.Run();
    uint64_t self = c->GetInstanceID();
    Rigidbody* selfBody = c->body_;
    for (uint64_t id : rec->overlaps.ids) {
      if (id == self) continue;
      auto* other = dynamic_cast<Collider*>(Object::Resolve(id));
      if (!other || other->system_ != this || other->gameObject() == c->gameObject()) continue;
      if (selfBody && other->body_ == selfBody) continue;
      now.insert(std::minmax(self, id));
    }
  }
  std::vector<std::pair<uint64_t, uint64_t>> enters, exits;
  std::set_difference(now.begin(), now.end(), overlaps_.begin(), overlaps_.end(), std::back_inserter(enters));
  std::set_difference(overlaps_.begin(), overlaps_.end(), now.begin(), now.end(), std::back_inserter(exits));
  overlaps_ = std::move(now);
  for (auto& [x, y] : enters) {
    Deliver(x, y, true);
    Deliver(y, x, true);
  }
  for (auto& [x, y] : exits) {
    Deliver(x, y, false);
    Deliver(y, x, false);
  }
}

void PhysicsWorld::Deliver(uint64_t selfId, uint64_t otherId, bool enter) {
  auto* self = dynamic_cast<Collider*>(Object::Resolve(selfId));
  auto* other = dynamic_cast<Collider*>(Object::Resolve(otherId));
  if (!self || !other || self->system_ != this || other->system_ != this) return;
  std::vector<uint64_t> targets;
  for (auto& comp : self->gameObject()->components()) targets.push_back(comp->GetInstanceID());
  if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
    for (auto& comp : rb->gameObject()->components()) targets.push_back(comp->GetInstanceID());
  for (uint64_t id : targets) {
    // A handler may switch things off or destroy them; look everything up again for each call.
    auto* comp = dynamic_cast<Component*>(Object::Resolve(id));
    auto* o = dynamic_cast<Collider*>(Object::Resolve(otherId));
    if (!comp || !o || !comp->isActiveAndEnabled()) continue;
    if (enter) {
      comp->OnTriggerEnter(*o);
    } else {
      comp->OnTriggerExit(*o);
    }
  }
}

// ---- scenes

void PhysicsWorld::SceneUnloaded(SceneHandle scene) {
  if (!spaces_.count(scene)) return;
  Sync();  // bodies kept across the load move to the persistent world before this one goes
  Space* space = spaces_[scene].get();
  for (auto* j : joints_)
    if (j->state_ && j->state_->space == space) DropJoint(*j);
  for (auto* b : bodies_)
    if (b->state_ && b->state_->space == space) {
      RemoveRecord(*b->state_);
      b->state_.reset();
    }
  for (auto* c : colliders_)
    if (c->state_ && c->state_->space == space) {
      RemoveRecord(*c->state_);
      c->state_.reset();
    }
  spaces_.erase(scene);
  triggersStale_ = true;
  synced_ = {};
}

// ---- queries

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  return Cast(ray, hit, maxDistance, layerMask, false, nullptr, true);
}

bool PhysicsWorld::RaycastSolid(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                                const Rigidbody* ignore) {
  return Cast(ray, hit, maxDistance, layerMask, true, ignore,
              !ignore || !InItsWorld(ignore->state_.get(), *ignore->gameObject()));
}

bool PhysicsWorld::Cast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool solidOnly,
                        const Rigidbody* ignore, bool sync) {
  Vector3 dir = ray.direction.normalized();
  float dist = std::min(maxDistance, kMaxRayDistance);
  if (!(dist > 0) || dir.sqrMagnitude() == 0) return false;
  if (sync) Sync();
  const btCollisionObject* skip =
      ignore && ignore->system_ == this && ignore->state_ ? ignore->state_->object.get() : nullptr;
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
  auto accept = [this, layerMask](uint64_t id) {
    auto* c = dynamic_cast<Collider*>(Object::Resolve(id));
    return c && c->system_ == this && (layerMask & (1 << c->gameObject()->layer())) != 0;
  };
  float best = 2;
  for (auto& [scene, space] : spaces_) {
    RayCollector cb(accept, solidOnly, skip);
    RayWalk walk(from, to, cb);
    space->broadphase->rayTest(from, to, walk);
    if (cb.collider && cb.m_closestHitFraction < best) {
      best = cb.m_closestHitFraction;
      hit.point = FromBt(from.lerp(to, best));
      hit.normal = FromBt(cb.normal.normalized());
      hit.distance = best * dist;
      hit.collider = dynamic_cast<Collider*>(Object::Resolve(cb.collider));
    }
  }
  return best <= 1;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace freeride
