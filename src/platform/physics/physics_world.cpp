// The physics world (physics_world.h): Bullet behind the physics components, one Bullet world per scene.
//
// Index of this file:
//   helpers       pose comparisons, and the ray walk and contact tests on Bullet's broadphase
//   ShapeDesc     what a collider's Bullet shape is made from
//   PhysicsWorld  a scene's Space (its Bullet world), gravity
//   registration  bodies, colliders and joints coming and going, and the joints a body takes with it
//   the step      FixedStep: the sync, Bullet's step, contact impulses, the write-back, triggers
//   scenes        a scene's Space going with the scene
//   queries       raycasts
// The sync itself (scene objects to Bullet, before each step) is in physics_sync.cpp.
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/physics/bullet_state.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/row_solver.h"

namespace freeride {

using namespace physics_detail;

namespace {

constexpr float kPoseTolerance = 1e-4f;   // relative placements closer than this are the same
constexpr float kMaxRayDistance = 10000;  // an "endless" ray, short enough for float precision
constexpr int kSolverIterations = 20;     // jointed chains stay tight

bool Near(Vector3 a, Vector3 b) {
  return std::abs(a.x - b.x) <= kPoseTolerance && std::abs(a.y - b.y) <= kPoseTolerance &&
         std::abs(a.z - b.z) <= kPoseTolerance;
}

bool Near(Quaternion a, Quaternion b) {
  // q and -q are one rotation.
  float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return d >= 1 - kPoseTolerance * kPoseTolerance;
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

namespace {

// Bullet multiplies the two restitutions, so a bouncy car would still stop dead against a wall that has
// none; the bouncier side decides instead (and two sides of 0 still give 0).
btScalar BouncierSide(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
  // Bullet's rule is one for the process: set once, before any world steps (sessions run on threads).
  static const bool bouncierSide = (gCalculateCombinedRestitutionCallback = &BouncierSide, true);
  (void)bouncierSide;
}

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
    btVector3 onFirst(0, 0, 0);  // the normal is the second body's, towards the first
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      impulse += point.getAppliedImpulse();
      onFirst += point.m_normalWorldOnB * point.getAppliedImpulse();
    }
    if (impulse <= 0) continue;
    float side = 1;
    for (const btCollisionObject* obj : {manifold->getBody0(), manifold->getBody1()}) {
      auto* rec = static_cast<Record*>(obj->getUserPointer());
      const float sign = std::exchange(side, -1.f);
      if (!rec || rec->kind != Record::Kind::Body) continue;
      if (rec->impulseStep != steps_) {
        rec->impulseStep = steps_;
        rec->contactImpulse = 0;
        rec->contactPush = Vector3::zero();
      }
      rec->contactImpulse += impulse;
      rec->contactPush = rec->contactPush + FromBt(onFirst) * sign;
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
