#include "platform/packages/character/character_body.h"

#include "platform/engine/game_object.h"
#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/packages/character/character_controller.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

void CharacterBody::Describe(TypeTable<CharacterBody>& t) {
  t.Field("body", &CharacterBody::body);
}

void CharacterBody::Awake() {
  controller_ = gameObject()->GetComponent<CharacterController>();
  if (!controller_) {
    Log::Warning("CharacterBody on '{}' needs a CharacterController on its object", gameObject()->name());
    return;
  }
  if (body) return;
  GameObject* own = World::Get().CreateObject(gameObject()->name() + "Solid", transform());
  own->SetLayer(Layers::NameToLayer("Ignore Raycast"));
  own->SetActive(false);  // until the first look finds the character standing clear
  auto* rb = own->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* capsule = own->AddComponent<CapsuleCollider>();
  const CharacterController::Capsule c = controller_->CapsuleAt(Vector3::zero());
  capsule->radius = c.radius;
  capsule->height = c.top.y - c.bottom.y + 2 * c.radius;
  capsule->center = (c.bottom + c.top) * 0.5f;
  body = own;
}

bool CharacterBody::solid() const {
  GameObject* b = body.get();
  return b && b->activeInHierarchy();
}

bool CharacterBody::StandsClear(Vector3 feet) const {
  const CharacterController::Capsule c = controller_->CapsuleAt(feet);
  return !World::Get().System<PhysicsWorld>().CheckCapsule(c.bottom, c.top, c.radius, Physics::AllLayers,
                                                           gameObject(), true);
}

void CharacterBody::FixedUpdate() {
  GameObject* own = body.get();
  if (!own || !controller_) return;
  const Vector3 feet = transform()->position();
  // Solid and standing still, or walked here by sweeps that never end inside anything: it stays. A car
  // pressing into the standing character is what the body is for, and must not switch it off. A move
  // that set out from where the character had been placed may have begun inside a car: looked at too.
  const bool placed =
      (feet != settled_ && !controller_->RestsWhereMoved()) || controller_->placements() != placements_;
  settled_ = feet;
  placements_ = controller_->placements();
  if (own->activeSelf() && !placed) return;
  const bool wanted = StandsClear(feet);
  if (own->activeSelf() != wanted) own->SetActive(wanted);
}

}  // namespace freeride
