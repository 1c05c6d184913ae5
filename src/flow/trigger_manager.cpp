#include "flow/trigger_manager.h"

#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/physics/collider.h"

namespace freeride {
namespace {
// By name on every event: the game keeps no layer numbers of its own; the platform's table says which
// one is the doors'.
bool OnDoorLayer(Collider& other) {
  return other.gameObject()->layer() == Layers::NameToLayer("Door");
}
}  // namespace

void TriggerManager::Describe(TypeTable<TriggerManager>& t) {
  t.Field("enterVehicleBtn", &TriggerManager::enterVehicleBtn);
}

void TriggerManager::OnTriggerEnter(Collider& other) {
  if (!OnDoorLayer(other)) return;
  Log::Info("Player entered the trigger!");
  if (auto* b = enterVehicleBtn.get()) b->SetActive(true);
}

void TriggerManager::OnTriggerExit(Collider& other) {
  if (!OnDoorLayer(other)) return;
  if (auto* b = enterVehicleBtn.get()) b->SetActive(false);
  Log::Info("Player exit the trigger!");
}

}  // namespace freeride
