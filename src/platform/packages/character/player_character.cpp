#include "platform/packages/character/player_character.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

bool PlayerCharacter::isInVehicle = false;

void PlayerCharacter::ResetStatics() {
  isInVehicle = false;
}

void PlayerCharacter::Describe(TypeTable<PlayerCharacter>& t) {
  t.Field("audioMixer", &PlayerCharacter::audioMixer)
      .Field("enterDistance", &PlayerCharacter::enterDistance)
      .Field("playerCanvas", &PlayerCharacter::playerCanvas)
      .Field("drivingCanvas", &PlayerCharacter::drivingCanvas)
      .Op("EnterVehicle", &PlayerCharacter::EnterVehicle)
      .Op("ExitVehicle", &PlayerCharacter::ExitVehicle);
}

void PlayerCharacter::Awake() {
  if (!audioMixer) audioMixer = World::Get().FindAsset<AudioMixer>(DefaultMixerName);
}

Vehicle* PlayerCharacter::vehicle() const {
  return riding_ ? VehicleSceneManager::Instance().activePlayerVehicle() : nullptr;
}

Vehicle* PlayerCharacter::NearestVehicle() const {
  const Vector3 here = transform()->position();
  Vehicle* best = nullptr;
  float bestDistance = enterDistance;
  for (Vehicle* v : World::Get().FindObjectsOfType<Vehicle>()) {
    if (!v->enabled()) continue;
    float d = Vector3::Distance(here, v->transform()->position());
    if (d <= bestDistance) {
      best = v;
      bestDistance = d;
    }
  }
  return best;
}

void PlayerCharacter::EnterVehicle() {
  if (riding_) return;
  Vehicle* car = NearestVehicle();
  if (!car) {
    Log::Warning("No vehicle within {} units to enter.", enterDistance);
    return;
  }
  auto& manager = VehicleSceneManager::Instance();
  manager.SetActivePlayerVehicle(car);
  manager.SetPlayerInControl(true);
  riding_ = true;
  isInVehicle = true;
  if (auto* c = playerCanvas.get()) c->SetEnabled(false);
  if (auto* c = drivingCanvas.get()) c->SetEnabled(true);
  Log::Info("Player entered vehicle {}", car->gameObject()->name());
  gameObject()->SetActive(false);
}

void PlayerCharacter::ExitVehicle() {
  if (!riding_) return;
  // The garage may have switched cars meanwhile: step out of the one being driven now.
  if (Vehicle* car = VehicleSceneManager::Instance().activePlayerVehicle()) {
    Transform* ct = car->transform();
    Quaternion facing = Quaternion::LookRotation(Vector3{ct->forward().x, 0, ct->forward().z});
    transform()->SetPositionAndRotation(ct->position() + facing * car->exitOffset, facing);
    Log::Info("Player left vehicle {}", car->gameObject()->name());
  }
  VehicleSceneManager::Instance().SetPlayerInControl(false);
  riding_ = false;
  isInVehicle = false;
  if (auto* c = drivingCanvas.get()) c->SetEnabled(false);
  if (auto* c = playerCanvas.get()) c->SetEnabled(true);
  gameObject()->SetActive(true);
}

void PlayerCharacter::OnDestroy() {
  // A scene reload takes the riding character with it; the new one starts on foot.
  if (!riding_) return;
  riding_ = false;
  isInVehicle = false;
  if (auto* manager = World::Get().FindSystem<VehicleSceneManager>()) manager->SetPlayerInControl(false);
}

}  // namespace freeride
