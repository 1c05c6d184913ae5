// Shape casts and overlap tests: what a character controller and a camera ask of the scene.
#include <algorithm>

#include "platform/physics/bullet_state.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

using namespace physics_detail;

namespace {

// Keeps the sweep's end point finite when the caller passes an unbounded distance.
constexpr float kMaxCastDistance = 10000;

// The collider behind a record's leaf when it is solid, on the mask and not ignored; else null.
struct SolidFilter {
  int layerMask;
  const GameObject* ignore;
  bool bodiesOnly = false;  // only colliders of simulated, non-kinematic rigidbodies

  Collider* Accept(const btCollisionObject* object, int leaf) const {
    auto* rec = static_cast<const Record*>(object->getUserPointer());
    uint64_t id = rec ? rec->ColliderAt(leaf) : 0;
    // Records name colliders only, so the live object behind an id is one.
    auto* c = id ? static_cast<Collider*>(Object::Resolve(id)) : nullptr;
    if (!c || c->isTrigger || (layerMask & (1 << c->gameObject()->layer())) == 0) return nullptr;
    // Walks up from the collider, so everything below `ignore` in the hierarchy is skipped along
    // with it.
    for (const Transform* t = c->transform(); ignore && t; t = t->parent())
      if (t == ignore->transform()) return nullptr;
    if (bodiesOnly) {
      const Rigidbody* body = c->attachedRigidbody();
      if (!body || body->isKinematic) return nullptr;
    }
    return c;
  }
};

// Keeps the nearest accepted hit of one sweep. `dir` must be of unit length for the normal test to
// mean the same at every cast.
struct CastCollector : btCollisionWorld::ConvexResultCallback {
  CastCollector(const SolidFilter& f, btVector3 d) : filter(f), dir(d) {}
  // Replaces Bullet's own group and mask test, so static and kinematic objects both get through;
  // layers and triggers are judged later, in Accept.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Touching a surface one moves away from or along is no hit: a capsule resting on the floor walks.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    // For a compound this index is the child's, which matches the record's `descs`; a lone shape
    // may come without shape info and is leaf 0.
    int leaf = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = filter.Accept(r.m_hitCollisionObject, leaf);
    if (!c) return m_closestHitFraction;
    // Narrowed only once the collider is accepted: a trigger or an ignored object in front must
    // not hide a wall behind it.
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
  SolidFilter filter;
  btVector3 dir;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  explicit OverlapCollector(const SolidFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    // The probe has no user pointer: the other side is the scene's.
    bool probeIsA = a->getCollisionObject()->getUserPointer() == nullptr;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    // A lone shape can report an index of -1, which ColliderAt takes as leaf 0.
    int leaf = probeIsA ? indexB : indexA;
    // Needs more than 1e-3 of penetration, so a capsule merely resting on a surface does not
    // overlap it.
    if (cp.getDistance() < -1e-3f && filter.Accept(other, leaf)) found = true;
    return 0;
  }
  SolidFilter filter;
  bool found = false;
};

// The capsule between two points as a Bullet shape along its local Y and its pose.
std::pair<std::unique_ptr<btCapsuleShape>, btTransform> CapsuleBetween(Vector3 p1, Vector3 p2, float radius) {
  Vector3 axis = p2 - p1;
  float length = axis.magnitude();
  btQuaternion turn = btQuaternion::getIdentity();
  // Points that coincide leave no axis to turn to: the shape is then a sphere and keeps the
  // identity rotation.
  if (length > 1e-5f) {
    btVector3 a = ToBt(axis / length), y(0, 1, 0);
    // The turn from Y to the axis is about their cross product. For an axis along +X that is -Z,
    // and the angle is acos(0), 90 degrees.
    btVector3 c = y.cross(a);
    if (c.length2() > 1e-10f) {
      // Rounding can push the dot product just past 1, where acos would give NaN.
      turn = btQuaternion(c.normalized(), std::acos(std::clamp<btScalar>(y.dot(a), -1, 1)));
    } else if (a.y() < 0) {
      // Straight down the cross product vanishes too, so a half turn about X is used; straight up
      // needs no turn.
      turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
  }
  // Bullet's capsule height is the distance between the cap centres, so `length` goes in without
  // the radius.
  return {std::make_unique<btCapsuleShape>(std::max(radius, 1e-3f), length),
          btTransform(turn, ToBt((p1 + p2) * 0.5f))};
}

}  // namespace

// Sweeps the capsule through every scene's world and keeps the nearest hit. `hit` is written only
// when something is struck. With `sync` false the cast sees the objects as the last sync or step
// left them.
bool PhysicsWorld::CapsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction, RaycastHit& hit,
                               float maxDistance, int layerMask, const GameObject* ignore, bool sync) {
  Vector3 dir = direction.normalized();
  float dist = std::min(maxDistance, kMaxCastDistance);
  // Written as a negation so that a NaN distance is refused as well.
  if (!(dist > 0) || dir.sqrMagnitude() == 0) return false;
  if (sync) Sync();
  auto [shape, from] = CapsuleBetween(p1, p2, radius);
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(dir * dist));
  SolidFilter filter{layerMask, ignore};
  // Hit fractions run from 0 to 1, so 2 stands for no hit yet and the final test against 1 tells
  // whether there was one.
  float best = 2;
  for (auto& [scene, space] : spaces_) {
    CastCollector cb(filter, ToBt(dir));
    space->world->convexSweepTest(shape.get(), from, to, cb);
    if (cb.collider && cb.m_closestHitFraction < best) {
      best = cb.m_closestHitFraction;
      hit.point = FromBt(cb.point);
      hit.normal = FromBt(cb.normal.normalized());
      // A fraction of 0.25 on a cast of 8 units gives a distance of 2.
      hit.distance = best * dist;
      hit.collider = cb.collider;
    }
  }
  return best <= 1;
}

bool PhysicsWorld::CheckCapsule(Vector3 p1, Vector3 p2, float radius, int layerMask, const GameObject* ignore,
                                bool bodiesOnly) {
  Sync();
  auto [shape, pose] = CapsuleBetween(p1, p2, radius);
  // Never added to a world and given no user pointer, which is how OverlapCollector tells it from
  // the scene's objects.
  btCollisionObject probe;
  probe.setCollisionShape(shape.get());
  probe.setWorldTransform(pose);
  SolidFilter filter{layerMask, ignore, bodiesOnly};
  for (auto& [scene, space] : spaces_) {
    OverlapCollector cb(filter);
    space->world->contactTest(&probe, cb);
    // One overlap settles the answer, so the remaining scenes are not tested.
    if (cb.found) return true;
  }
  return false;
}

}  // namespace freeride
