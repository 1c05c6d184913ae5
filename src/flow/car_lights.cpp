#include "flow/car_lights.h"

#include "platform/engine/game_object.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {
namespace {

void Switch(std::vector<Ref<GameObject>>& lamps, bool on) {
  for (Ref<GameObject>& lamp : lamps)
    if (GameObject* g = lamp.get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

void CarLights::Describe(TypeTable<CarLights>& t) {
  t.Field("brakeLamps", &CarLights::brakeLamps).Field("reverseLamps", &CarLights::reverseLamps);
}

void CarLights::LateUpdate() {
  const Vehicle* car = gameObject()->GetComponent<Vehicle>();
  const bool driven = car && car->isControlled();
  Switch(brakeLamps, driven && car->brakeInput() > 0);
  Switch(reverseLamps, driven && car->gear() < 0);
}

}  // namespace freeride
