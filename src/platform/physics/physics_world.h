// Rigid bodies, colliders, joints and trigger volumes of one World, simulated by Bullet.
//
// Each scene has its own Bullet world (the persistent scene too); a body lives in the world of its
// object's scene and moves along when DontDestroyOnLoad re-homes the object. Everything is brought up to
// date lazily: components only register while they are enabled on an active object, and each fixed step
// first syncs Bullet with the scene objects (new and changed bodies, shapes, joints, objects moved by
// their transforms), then steps every Bullet world once, writes the bodies back to their transforms and
// reports trigger enters and exits. Only what changed is rebuilt, and a world where nothing changed and
// every body sleeps is not stepped at all, so a scene at rest costs little more than the checks.
//
// Trigger rule: a pair of colliders reports when at least one of them is a trigger and they overlap; no
// rigidbody is needed on either side, so a kinematic player's trigger sees static door colliders.
// Colliders on one object, or attached to one rigidbody, never report to each other. OnTriggerEnter and
// OnTriggerExit go to every enabled component on the collider's object and, when the collider belongs to
// a rigidbody on an ancestor, on the rigidbody's object too. A collider that is disabled, deactivated or
// destroyed leaves its overlaps without an exit (nothing is told it left); it enters afresh when it comes
// back.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/engine/world.h"
#include "platform/scene/ray.h"

namespace freeride {

class Rigidbody;
class Collider;
class CharacterJoint;

namespace physics_detail {
struct Space;
struct Record;
struct ShapeDesc;
}  // namespace physics_detail

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Ref<Collider> collider;
  Rigidbody* rigidbody() const;
};

class PhysicsWorld : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void FixedStep(double dt) override;
  void SceneUnloaded(SceneHandle scene) override;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);

  // Brings Bullet up to date with the scene objects; each step does this first.
  void Sync();

  // Closest hit of colliders on layers in `layerMask`, triggers included.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);
  // Closest hit of a solid collider (no trigger) on layers in `layerMask` that is not part of `ignore`:
  // what a wheel stands on. Once `ignore` is simulated the answer is Bullet's world as of the last sync
  // (every fixed step begins with one), cheap enough for every wheel at every step.
  bool RaycastSolid(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                    const Rigidbody* ignore);

  // Number of Bullet worlds alive (one per scene that has physics objects).
  size_t spaceCount() const { return spaces_.size(); }
  // The scene whose Bullet world holds the body, or -1 when it is not simulated.
  SceneHandle SceneOf(const Rigidbody& body) const;

  // Sweeps a capsule (the segment p1-p2 thickened by `radius`) along `direction` and reports the first
  // solid collider on `layerMask` it runs into. Triggers, colliders of `ignore` and its descendants, and
  // surfaces the capsule moves away from or along (it may rest on the ground it slides over) are passed.
  // `sync` false skips bringing Bullet up to date first, for a caller that has just done so and casts
  // again and again (a character's move).
  bool CapsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction, RaycastHit& hit,
                   float maxDistance, int layerMask, const GameObject* ignore = nullptr, bool sync = true);
  // Whether such a capsule, standing still, overlaps a solid collider on `layerMask`; with `bodiesOnly`,
  // only colliders of rigidbodies the simulation moves (not kinematic ones) count.
  bool CheckCapsule(Vector3 p1, Vector3 p2, float radius, int layerMask, const GameObject* ignore = nullptr,
                    bool bodiesOnly = false);

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class CharacterJoint;

  // A component's own destructor passes `unwatch` false: its transform may be gone already, and its
  // ancestors go with it (only an object destroyed without its disable hooks gets there).
  void Add(Rigidbody* body);
  void Remove(Rigidbody* body, bool unwatch = true);
  void Add(Collider* collider);
  void Remove(Collider* collider, bool unwatch = true);
  void Add(CharacterJoint* joint);
  void Remove(CharacterJoint* joint);

  physics_detail::Space& SpaceFor(SceneHandle scene);
  void SortColliders();
  // A collider's shape in the frame of `body` (null: its own transform frame).
  static physics_detail::ShapeDesc Describe(const Collider& collider, const Transform* body);
  // Whether `desc` still stands for the collider, judged without walking the hierarchy again.
  static bool Unchanged(const Collider& collider, const physics_detail::ShapeDesc& desc);
  // The same, for a collider whose transform's change stamp is `stamp`.
  static bool Unchanged(const Collider& collider, uint64_t stamp, const physics_detail::ShapeDesc& desc);
  void SyncBody(Rigidbody& body, double dt);
  bool BodyShapeChanged(const Rigidbody& body, physics_detail::Record& rec);
  void BuildBodyShape(Rigidbody& body, physics_detail::Record& rec);
  void ApplyMass(const Rigidbody& body, physics_detail::Record& rec, physics_detail::Space& space);
  void PlaceBody(const Rigidbody& body, physics_detail::Record& rec, physics_detail::Space& space);
  void ApplyBodySettings(const Rigidbody& body, physics_detail::Record& rec, physics_detail::Space& space,
                         double dt);
  bool BodyInSync(const Rigidbody& body, double dt) const;
  void SyncStandalone(Collider& collider);
  bool StandaloneInSync(const Collider& collider) const;
  void SyncJoint(CharacterJoint& joint);
  bool JointInSync(const CharacterJoint& joint) const;
  physics_detail::Space& SpaceOf(const GameObject& object, physics_detail::Record* record);
  void RemoveRecord(physics_detail::Record& record);
  void DropJointsOf(const physics_detail::Record& record);
  void DropJoint(CharacterJoint& joint);
  bool WriteBack();  // whether it moved any transform
  void UpdateStandalonePoses();
  void DetectTriggers();
  void CollectContactImpulses(physics_detail::Space& space);
  bool Cast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool solidOnly,
            const Rigidbody* ignore, bool sync);
  void Deliver(uint64_t selfId, uint64_t otherId, bool enter);

  Vector3 gravity_{0, -9.81f, 0};
  struct Config;
  std::unique_ptr<Config> config_;
  std::map<SceneHandle, std::unique_ptr<physics_detail::Space>> spaces_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<CharacterJoint*> joints_;
  std::set<std::pair<uint64_t, uint64_t>> overlaps_;  // collider ids, lower first

  // Which colliders make up which body is worked out again only when bodies or colliders come or go, a
  // transform changes parent or a collider turns into or out of a trigger.
  uint64_t generation_ = 0;  // bumped by every Add and Remove
  uint64_t sortedGeneration_ = ~uint64_t{0};
  uint64_t sortedHierarchy_ = ~uint64_t{0};
  std::vector<Collider*> standalone_;
  std::vector<std::pair<int, Rigidbody*>> moving_;  // WriteBack's, kept to spare an allocation a step
  // Bumped whenever a body enters or leaves a world (as it does for every new shape, and so for every new
  // centre of mass): every joint is looked at again.
  uint64_t framesStamp_ = 0;
  uint64_t steps_ = 0;         // fixed steps taken, for the contact impulses of the last one
  uint64_t shapeStamps_ = 0;   // the last shape stamp given to a record
  bool triggersStale_ = true;  // overlaps must be looked at again even if nothing is stepped
  // What a sync reads besides the components' authored fields and their records, as of the last sync that
  // found everything as Bullet has it (never matched when it did not).
  struct SyncInputs {
    uint64_t generation = ~uint64_t{0}, hierarchy = 0, moved = 0, authored = 0;
    double dt = -1;
    static SyncInputs Now(uint64_t generation, double dt);
    bool operator==(const SyncInputs&) const = default;
  };
  SyncInputs synced_;
};

namespace Physics {
inline constexpr int IgnoreRaycastLayer = 1 << 2;
inline constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
inline constexpr int AllLayers = ~0;

inline Vector3 gravity() {
  return World::Get().System<PhysicsWorld>().gravity();
}
inline void SetGravity(Vector3 g) {
  World::Get().System<PhysicsWorld>().SetGravity(g);
}
inline bool Raycast(const Ray& ray, RaycastHit& hit,
                    float maxDistance = std::numeric_limits<float>::infinity(),
                    int layerMask = DefaultRaycastLayers) {
  return World::Get().System<PhysicsWorld>().Raycast(ray, hit, maxDistance, layerMask);
}
}  // namespace Physics

}  // namespace freeride
