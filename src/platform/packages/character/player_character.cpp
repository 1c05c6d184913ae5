#include "platform/packages/character/player_character.h"

#include <algorithm>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/packages/character/character_controller.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"

namespace freeride {

namespace {
constexpr float kExitLift = 0.5f;  // how much higher a spot beside the car is tried again
}  // namespace

bool PlayerCharacter::isInVehicle() {
  return VehicleSceneManager::Instance()->playerInControl();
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
  return riding_ ? VehicleSceneManager::Instance()->activePlayerVehicle() : nullptr;
}

float PlayerCharacter::GapTo(const Vehicle& car) const {
  const Vector3 here = transform()->position();
  const auto* capsule = gameObject()->GetComponent<CharacterController>();
  const float radius = capsule ? capsule->radius : 0;
  const Transform* t = car.transform();
  const auto* box = car.gameObject()->GetComponent<BoxCollider>();
  if (!box) return std::max(Vector3::Distance(here, t->position()) - radius, 0.f);
  // From the middle of the body: beside an upright car that is the distance across the ground.
  const Vector3 middle = here + Vector3::up() * (capsule ? capsule->height / 2 : 0);
  const Vector3 p = t->InverseTransformPoint(middle) - box->center.value();
  const Vector3 half = box->size.value() * 0.5f;
  const Vector3 out{std::max(std::abs(p.x) - half.x, 0.f), std::max(std::abs(p.y) - half.y, 0.f),
                    std::max(std::abs(p.z) - half.z, 0.f)};
  return std::max(out.magnitude() - radius, 0.f);
}

Vehicle* PlayerCharacter::NearestVehicle() const {
  Vehicle* best = nullptr;
  float bestDistance = enterDistance;
  for (Vehicle* v : World::Get().FindObjectsOfType<Vehicle>()) {
    if (!v->enabled()) continue;
    float d = GapTo(*v);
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
  auto& manager = *VehicleSceneManager::Instance();
  manager.SetActivePlayerVehicle(car);
  manager.SetPlayerInControl(true);
  riding_ = true;
  if (auto* c = playerCanvas.get()) c->SetEnabled(false);
  if (auto* c = drivingCanvas.get()) c->SetEnabled(true);
  Log::Info("Player entered vehicle {}", car->gameObject()->name());
  gameObject()->SetActive(false);
}

void PlayerCharacter::ExitVehicle() {
  if (!riding_) return;
  // The garage may have switched cars meanwhile: step out of the one being driven now.
  if (Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle()) {
    Transform* ct = car->transform();
    Quaternion facing = Quaternion::LookRotation(Vector3{ct->forward().x, 0, ct->forward().z});
    Vector3 spot = ct->position() + facing * car->exitOffset;
    if (!FreeSpotBeside(*car, spot)) {
      Log::Warning("No free spot beside {} to get out.", car->gameObject()->name());
      return;
    }
    transform()->SetPositionAndRotation(spot, facing);
    Log::Info("Player left vehicle {}", car->gameObject()->name());
  }
  VehicleSceneManager::Instance()->SetPlayerInControl(false);
  riding_ = false;
  if (auto* c = drivingCanvas.get()) c->SetEnabled(false);
  if (auto* c = playerCanvas.get()) c->SetEnabled(true);
  gameObject()->SetActive(true);
}

bool PlayerCharacter::FreeSpotBeside(const Vehicle& car, Vector3& spot) const {
  auto* body = gameObject()->GetComponent<CharacterController>();
  if (!body) return true;
  const Vector3 centre = car.transform()->position();
  const Vector3 eye = centre + Vector3::up() * 1;
  auto& physics = World::Get().System<PhysicsWorld>();
  // A spot counts when the character fits there and the way from the car to it is open, so a wall beside
  // the car is never stepped through. Beside a car on a slope the ground may rise above the car's
  // origin: the spot is tried again a little higher, and the character drops onto the ground from there.
  auto usable = [&](Vector3& p) {
    Vector3 way = p + Vector3::up() * 1 - eye;
    RaycastHit hit;
    if (physics.CapsuleCast(eye, eye, 0.05f, way, hit, way.magnitude(), Physics::DefaultRaycastLayers,
                            car.gameObject()))
      return false;
    for (float lift : {0.f, kExitLift})
      if (body->Fits(p + Vector3::up() * lift)) {
        p = p + Vector3::up() * lift;
        return true;
      }
    return false;
  };
  if (usable(spot)) return true;
  // Rings around the car, tried nearest to the door first.
  const Vector3 fromCentre = spot - centre;
  const float base = std::max(Vector3{fromCentre.x, 0, fromCentre.z}.magnitude(), 1.f);
  constexpr int kDirections = 16;
  constexpr float kRings[] = {0, 0.75f, 1.5f, 2.5f};
  std::vector<std::pair<float, Vector3>> candidates;
  for (float ring : kRings)
    for (int i = 0; i < kDirections; ++i) {
      float a = 360.f * static_cast<float>(i) / kDirections;
      Vector3 p = centre + Quaternion::Euler(0, a, 0) * Vector3::forward() * (base + ring);
      p.y = spot.y;
      candidates.emplace_back(Vector3::Distance(p, spot), p);
    }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [d, p] : candidates)
    if (usable(p)) {
      spot = p;
      return true;
    }
  return false;
}

void PlayerCharacter::OnDestroy() {
  // A scene reload takes the riding character with it; the new one starts on foot.
  if (!riding_) return;
  riding_ = false;
  if (auto* manager = World::Get().FindSystem<VehicleSceneManager>()) manager->SetPlayerInControl(false);
}

}  // namespace freeride
