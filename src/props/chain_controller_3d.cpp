#include "props/chain_controller_3d.h"

#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/physics/character_joint.h"
#include "platform/scene/camera.h"
#include "props/chain_build.h"

namespace freeride {
namespace {

// In doubles, so a pull whose squared length overflows a float still keeps its direction.
Vector3 ClampMagnitude(Vector3 v, float most) {
  double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (length <= most) return v;
  double scale = most / length;
  return {static_cast<float>(v.x * scale), static_cast<float>(v.y * scale), static_cast<float>(v.z * scale)};
}

}  // namespace

void ChainController3D::Describe(TypeTable<ChainController3D>& t) {
  t.Field("linkTemplate", &ChainController3D::linkTemplate)
      .Field("linkCount", &ChainController3D::linkCount)
      .Field("linkSpacing", &ChainController3D::linkSpacing)
      .Field("forceMultiplier", &ChainController3D::forceMultiplier);
}

void ChainController3D::Start() {
  GenerateChain();
}

void ChainController3D::Update() {
  HandleSwingInput();
}

void ChainController3D::GenerateChain() {
  GameObject* source = chain_build::UsableTemplate(*this, linkTemplate.get(), linkCount);
  if (!source) return;
  // Without a body of its own the first joint holds the chain to a fixed point in the world.
  Rigidbody* previous = gameObject()->GetComponent<Rigidbody>();
  for (int i = 0; i < linkCount; ++i) {
    GameObject* link =
        chain_build::SpawnLink(*source, chain_build::LinkPosition(*transform(), linkSpacing, i), transform());
    auto* joint = link->AddComponent<CharacterJoint>();
    joint->connectedBody = previous;
    SoftJointLimit limit;
    limit.limit = 45;
    limit.bounciness = 0;
    limit.contactDistance = 0;
    joint->lowTwistLimit = limit;
    joint->highTwistLimit = limit;
    joint->swing1Limit = limit;
    joint->swing2Limit = limit;
    Rigidbody* body = link->GetComponent<Rigidbody>();
    if (i == 0) topLink = body;
    previous = body;
  }
}

void ChainController3D::HandleSwingInput() {
  if (Input::GetMouseButtonDown(0)) {
    if (auto start = GetMouseWorldPosition()) {
      dragStart = *start;
      dragging = true;
    }
  }
  if (Input::GetMouseButtonUp(0) && dragging) {
    dragging = false;
    auto end = GetMouseWorldPosition();
    Rigidbody* top = topLink.get();
    if (!end || !top) return;  // no camera to measure with, or no links to push
    Vector3 pull = dragStart - *end;
    // A ray that grazes the ground meets it beyond float range; such a push would wreck the simulation.
    if (!std::isfinite(pull.x) || !std::isfinite(pull.y) || !std::isfinite(pull.z)) return;
    // A press near the horizon meets the ground hundreds of metres (or millions) away: only so much of a
    // drag counts, and the top link is never sent faster than a hard swing by hand.
    Vector3 impulse = ClampMagnitude(pull, kMaxPull) * forceMultiplier;
    impulse = ClampMagnitude(impulse, top->mass * kMaxFlingSpeed);
    top->AddForce(impulse, ForceMode::Impulse);
  }
}

std::optional<Vector3> ChainController3D::GetMouseWorldPosition() const {
  Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  return GroundPoint(camera->ScreenPointToRay(Input::mousePosition()));
}

Vector3 ChainController3D::GroundPoint(const Ray& ray) {
  float up = ray.direction.y;
  float distance = 0;
  if (std::abs(up) >= 8 * std::numeric_limits<float>::denorm_min()) distance = (0 - ray.origin.y) / up;
  return ray.GetPoint(distance);
}

}  // namespace freeride
