// Bullet objects behind the physics components. Private to src/platform/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride::physics_detail {

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized();
}

inline btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// A copy of a component's authored fields as raw bytes (they lie one after another in the component), so
// that one untouched since the copy is recognised with one comparison. Fields longer than the copy are
// never taken as unchanged.
template <size_t N>
struct FieldBytes {
  std::array<std::byte, N> bytes{};
  size_t size = 0;

  void Take(std::span<const std::byte> now) {
    size = now.size();
    std::memcpy(bytes.data(), now.data(), std::min(now.size(), N));
  }
  bool Same(std::span<const std::byte> now) const {
    if (now.size() != size || size > N) return false;
    // A copy as long as the buffer is compared inline over a constant length: this runs for every body and
    // joint at rest at every step, where a call into memcmp would cost more than the compare.
    if (size == N) return SameWords(now.data());
    return std::memcmp(now.data(), bytes.data(), size) == 0;
  }

 private:
  static_assert(N >= sizeof(uint64_t));
  bool SameWords(const std::byte* now) const {
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + sizeof diff <= N; i += sizeof diff) diff |= Word(now + i) ^ Word(bytes.data() + i);
    if (i < N) diff |= Word(now + N - sizeof diff) ^ Word(bytes.data() + N - sizeof diff);  // the tail
    return diff == 0;
  }
  static uint64_t Word(const std::byte* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
};

// One Bullet world: the simulation of one scene.
struct Space {
  SceneHandle scene = 0;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  // Something was added, removed, moved or changed since the last step. A space with nothing changed and
  // every dynamic body asleep is not stepped: the step would change nothing.
  bool changed = true;
};

// A collider's shape, sized and placed relative to the collision object's transform frame.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 dims;       // box: half extents; sphere: x radius; capsule: x radius, y total height
  int direction = 1;  // capsule axis
  Vector3 center;     // the collider's centre in its own local, unscaled units (filled by the collider)
  Vector3 pos;        // relative to the owning frame
  Quaternion rot;
  uint64_t collider = 0;
  // What it was described from: the collider's transform stamp, absolute scale and shape settings.
  uint64_t stamp = 0;
  Vector3 scale;
  FieldBytes<24> settings;  // as long as the longest, a box's or a capsule's

  // Takes what `now` was described from, for a shape that stands as it was built.
  void TakeInputs(const ShapeDesc& now) {
    stamp = now.stamp;
    scale = now.scale;
    settings = now.settings;
  }

  bool SameAs(const ShapeDesc& o) const;
  float Volume() const;
  std::unique_ptr<btCollisionShape> Make() const;
};

// What a trigger overlapped at the last look, pair by pair: a pair whose two shapes and places are as they
// were then overlaps as it did (Bullet's closest-points test reads nothing else), so only the pairs where
// something moved or was built again are tested again.
struct PairOverlaps {
  struct Pair {
    uint64_t selfShape = 0, otherShape = 0;  // the records' shape stamps
    btTransform selfPose, otherPose;
    uint32_t first = 0, count = 0;  // its colliders in `ids`
  };
  std::vector<Pair> pairs;
  std::vector<uint64_t> ids;
};

// A collision object that stands for a rigidbody (a compound of its colliders) or for one collider on its
// own. The body's frame is the object's transform frame shifted by `com`, the centre of mass.
struct Record {
  enum class Kind { Body, Collider };
  Kind kind = Kind::Body;
  Space* space = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> leaves;  // compound children, in `descs` order
  std::vector<ShapeDesc> descs;
  uint64_t shapeStamp = 0;  // new for every shape built, never used twice
  std::unique_ptr<btRigidBody> object;
  btVector3 com{0, 0, 0};
  btVector3 unitInertia{0, 0, 0};  // per unit of mass, about the centre of mass
  uint64_t stamp = 0;              // the transform's change stamp when Bullet last matched it
  bool kinematic = false;
  bool moved = false;  // a static collider that has been moved by its transform since it was built
  // A standalone collider's trigger flag as its collision object has it, read without touching Bullet's.
  bool trigger = false;
  // Authored values as last applied.
  float mass = -1, drag = -1, angularDrag = -1, friction = -1, bounciness = -1;
  double dampingDt = -1;
  bool useGravity = true;
  bool customCom = false;
  Vector3 customComAt;
  bool continuous = false;
  PairOverlaps overlaps;  // a trigger's
  // The contact impulse summed over the physics step numbered `impulseStep`, and as a vector on the body.
  float contactImpulse = 0;
  Vector3 contactPush;
  uint64_t impulseStep = 0;

  uint64_t ColliderAt(int leaf) const {
    if (descs.empty()) return 0;
    if (leaf < 0 || leaf >= static_cast<int>(descs.size())) leaf = 0;
    return descs[leaf].collider;
  }
  btTransform ComOffset() const { return btTransform(btQuaternion::getIdentity(), com); }
};

struct JointState {
  Space* space = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  btRigidBody* a = nullptr;  // the connected body, null for the world
  btRigidBody* b = nullptr;
  // The rest pose, captured with this connection: the joint frame relative to the connected object's
  // transform frame (or the world) and to this object's transform frame.
  bool captured = false;
  uint64_t connectedId = 0;
  Vector3 anchor, axis, swingAxis;
  btTransform frameA, frameB;
  btVector3 comA{0, 0, 0}, comB{0, 0, 0};
  bool limitsApplied = false;
  SoftJointLimit low, high, swing1, swing2;
  bool warned = false;
  // The rigidbody on the joint's object, looked up again when bodies come or go.
  Ref<Rigidbody> self;
  uint64_t selfGeneration = ~uint64_t{0};
  // When the joint was last brought fully up to date (the generation and frames stamp then), the
  // connected body it named and its settings then.
  uint64_t syncedGeneration = ~uint64_t{0};
  uint64_t syncedFrames = ~uint64_t{0};
  uint64_t connectedRef = 0;
  FieldBytes<3 * sizeof(Vector3) + 4 * sizeof(SoftJointLimit)> settings;
};

// Shared by the step and the sync (physics_world.cpp, physics_sync.cpp).
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kMinDim = 1e-4f;  // Bullet needs shapes of some size
// A body falls asleep once its kinetic energy per unit of mass stays under this for kSleepSeconds, not by
// Bullet's own fixed speeds (0.8 m/s and 1 rad/s), which freeze slow swings.
inline constexpr float kSleepEnergy = 0.005f;  // J/kg
inline constexpr float kSleepSeconds = 0.4f;

// Whether the record is in the world of the object's scene.
inline bool InItsWorld(const Record* rec, const GameObject& object) {
  return rec && rec->space && rec->space->scene == object.scene();
}

// A joint's authored settings, anchor to swing 2 limit, as raw bytes.
inline std::span<const std::byte> SettingsOf(const CharacterJoint& j) {
  return {reinterpret_cast<const std::byte*>(&j.anchor),
          reinterpret_cast<const std::byte*>(&j.swing2Limit + 1)};
}

}  // namespace freeride::physics_detail

namespace freeride {

struct PhysicsWorld::Config {
  Config() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    // Bullet's sleep timer is one for the process; set once, as Worlds on other threads read it.
    static const bool sleepTimeSet = (gDeactivationTime = physics_detail::kSleepSeconds, true);
    static_cast<void>(sleepTimeSet);
  }
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  // What joints to the world hang from. Bullet's own (btTypedConstraint::getFixedBody) is one for the
  // process and every joint on it writes to it, so each World has its own, alike.
  btRigidBody fixedBody{0, nullptr, nullptr};
};

}  // namespace freeride
