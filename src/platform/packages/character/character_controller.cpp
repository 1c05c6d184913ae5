#include "platform/packages/character/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/physics/physics_world.h"

namespace freeride {

namespace {

constexpr int kSlideIterations = 4;
constexpr float kTiny = 1e-5f;

Vector3 Flat(Vector3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

void CharacterController::Describe(TypeTable<CharacterController>& t) {
  t.Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("skinWidth", &CharacterController::skinWidth);
}

bool CharacterController::Walkable(Vector3 normal) const {
  // Half a degree of slack: a ramp authored at the limit stays walkable despite rounding.
  return normal.y >= std::cos((slopeLimit + 0.5f) * Quaternion::kDegToRad);
}

CharacterController::Capsule CharacterController::CapsuleAt(Vector3 feet) const {
  const float r = std::min(radius, height * 0.5f);
  return {feet + Vector3::up() * (skinWidth + r),
          feet + Vector3::up() * (skinWidth + std::max(height - r, r)), r};
}

float CharacterController::Sweep(Vector3 feet, Vector3 dir, float distance, RaycastHit* hit) const {
  if (distance <= kTiny) return 0;
  const Capsule c = CapsuleAt(feet);
  RaycastHit local;
  RaycastHit& h = hit ? *hit : local;
  auto& physics = World::Get().System<PhysicsWorld>();
  if (!physics.CapsuleCast(c.bottom, c.top, c.radius, dir, h, distance + skinWidth,
                           Physics::DefaultRaycastLayers, gameObject(), false))
    return distance;
  return std::clamp(h.distance - skinWidth, 0.f, distance);
}

bool CharacterController::Fits(Vector3 feet) const {
  const Capsule c = CapsuleAt(feet);
  return !World::Get().System<PhysicsWorld>().CheckCapsule(c.bottom, c.top, c.radius,
                                                           Physics::DefaultRaycastLayers, gameObject());
}

bool CharacterController::RestsWhereMoved() const {
  return transform()->position() == movedTo_;
}

Vector3 CharacterController::Slide(Vector3 feet, Vector3 motion, int& flags) const {
  for (int i = 0; i < kSlideIterations; ++i) {
    float length = motion.magnitude();
    if (length <= kTiny) break;
    Vector3 dir = motion / length;
    RaycastHit hit;
    float free = Sweep(feet, dir, length, &hit);
    feet = feet + dir * free;
    if (free >= length) break;
    motion = dir * (length - free);
    Vector3 n = hit.normal;
    if (Walkable(n)) {
      // Up a slope one may walk: keep going along it.
      motion = motion - n * Vector3::Dot(motion, n);
    } else {
      // A wall, or ground too steep: only the part along it remains, never upwards.
      flags |= n.y < -0.5f ? Above : Sides;
      Vector3 across = Flat(n).normalized();
      motion = Flat(motion);
      if (across.sqrMagnitude() > 0) motion = motion - across * Vector3::Dot(motion, across);
    }
  }
  return feet;
}

bool CharacterController::StepEdge(const RaycastHit& hit, float maxHeight) const {
  if (hit.point.y > maxHeight) return false;
  // Just beyond the touched edge, a thin probe looks down for level ground.
  Vector3 inward = -Flat(hit.normal).normalized();
  Vector3 from = hit.point + inward * 0.02f + Vector3::up() * 0.05f;
  RaycastHit below;
  auto& physics = World::Get().System<PhysicsWorld>();
  if (!physics.CapsuleCast(from, from, 0.005f, Vector3::down(), below, 0.1f, Physics::DefaultRaycastLayers,
                           gameObject(), false))
    return false;
  return Walkable(below.normal);
}

Vector3 CharacterController::Descend(Vector3 feet, float drop, float snap, float maxEdge, int& flags,
                                     bool& grounded, bool& steep) const {
  RaycastHit hit;
  float reach = drop + snap;
  float free = Sweep(feet, Vector3::down(), reach, &hit);
  grounded = false;
  steep = false;
  if (free >= reach) return feet + Vector3::down() * drop;  // nothing near: fall, do not snap
  feet = feet + Vector3::down() * free;
  flags |= Below;
  if (Walkable(hit.normal) || StepEdge(hit, maxEdge)) {
    grounded = true;
    return feet;
  }
  // Too steep to stand on: the rest of the drop slides down along it.
  steep = true;
  Vector3 rest = Vector3::down() * std::max(drop - free, 0.f);
  rest = rest - hit.normal * Vector3::Dot(rest, hit.normal);
  float length = rest.magnitude();
  if (length > kTiny) feet = feet + rest / length * Sweep(feet, rest / length, length, nullptr);
  return feet;
}

int CharacterController::Move(Vector3 motion) {
  // Up to date once: the sweeps below see the scene as it stands at the start of the move.
  World::Get().System<PhysicsWorld>().Sync();
  Transform* t = transform();
  const Vector3 start = t->position();
  if (start != movedTo_) ++placements_;
  const Vector3 across = Flat(motion);
  int flags = None;
  Vector3 feet = start;
  bool grounded = false, steep = false;
  if (motion.y > 0) {
    // Rising (a jump): up as far as the ceiling allows, then across.
    float up = Sweep(feet, Vector3::up(), motion.y, nullptr);
    if (up < motion.y) flags |= Above;
    feet = Slide(feet + Vector3::up() * up, across, flags);
  } else {
    const float drop = -motion.y;
    // An edge is stepped onto only as high as a step above where the move began.
    const float maxEdge = start.y + stepOffset + skinWidth;
    // On the ground, lift by a step's height first, so low steps are passed over and stepped onto.
    float lift = grounded_ ? Sweep(feet, Vector3::up(), stepOffset, nullptr) : 0;
    int stepFlags = flags;
    Vector3 stepped = Slide(feet + Vector3::up() * lift, across, stepFlags);
    stepped = Descend(stepped, drop + lift, grounded_ ? stepOffset : 0, maxEdge, stepFlags, grounded, steep);
    if (steep && stepped.y > start.y + 1e-3f) {
      // The lift carried the capsule onto ground too steep to climb: go again without it.
      stepped = Slide(feet, across, flags);
      stepped = Descend(stepped, drop, grounded_ ? stepOffset : 0, maxEdge, flags, grounded, steep);
    } else {
      flags = stepFlags;
    }
    feet = stepped;
  }
  grounded_ = grounded;
  if (feet != start) t->SetPosition(feet);
  movedTo_ = t->position();  // as the transform keeps it
  return flags;
}

}  // namespace freeride
