#include "garage/car_repositioner.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/packages/character/player_character.h"

namespace freeride {

void CarRepositioner::Describe(TypeTable<CarRepositioner>& t) {
  t.Field("player", &CarRepositioner::player)
      .Field("car", &CarRepositioner::car)
      .Field("repositionButton", &CarRepositioner::repositionButton)
      .Field("activationDistance", &CarRepositioner::activationDistance)
      .Op("RepositionCar", &CarRepositioner::RepositionCar);
}

void CarRepositioner::Start() {
  if (auto* b = repositionButton.get()) {
    b->gameObject()->SetActive(false);
    // Every car carries a repositioner on the one button; only the car on show answers it.
    b->onClick.AddListener([self = Ref<CarRepositioner>(this)] {
      if (auto* r = self.get(); r && r->isActiveAndEnabled()) r->RepositionCar();
    });
  }
  lastPos = transform()->position();
}

void CarRepositioner::RepositionCar() {
  Transform* p = player.get();
  Transform* c = car.get();
  if (!p || !c) return;
  const Vector3 at = p->position();
  const Vector3 facing = p->forward();
  // The height is the car's own; the offset follows the player's facing without levelling it first.
  c->SetPosition({at.x + ForwardOffset * facing.x, c->position().y, at.z + ForwardOffset * facing.z});
  c->SetRotation(Quaternion::LookRotation(facing, Vector3::up()));
  put_ = true;
  putAt_ = c->position();
  if (auto* b = repositionButton.get()) b->gameObject()->SetActive(false);
}

void CarRepositioner::CheckMovement() {
  const Vector3 now = transform()->position();
  const bool still = Vector3::Distance(now, lastPos) <= StoppedTolerance;
  if (still && !isStopped) {
    isStopped = true;
    Log::Info("Car stopped");
  } else if (!still && isStopped) {
    isStopped = false;
    Log::Info("Car started moving");
  }
  lastPos = now;
}

// Cars move in physics steps, so they are watched at the same pace.
void CarRepositioner::FixedUpdate() {
  CheckMovement();
  OfferButton();
}

void CarRepositioner::OfferButton() {
  Button* b = repositionButton.get();
  if (!b) return;
  Transform* p = player.get();
  Transform* c = car.get();
  const bool near = p && c && p->gameObject()->activeInHierarchy() &&
                    Vector3::Distance(p->position(), c->position()) <= activationDistance;
  // Its job is done while the car stands where it was put (settling on its wheels moves it a little).
  if (put_ && c && Vector3::Distance(c->position(), putAt_) > MovedOn) put_ = false;
  const bool offer = near && isStopped && !put_ && !PlayerCharacter::isInVehicle();
  if (b->gameObject()->activeSelf() != offer) b->gameObject()->SetActive(offer);
}

}  // namespace freeride
