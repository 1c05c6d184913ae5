/*
 * Sets a car's three groups of lamps each frame from the state of the Vehicle on the same object,
 * with the headlamp switch as the only state it keeps.
 */
#include "flow/car_lights.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {
namespace {

// Calls SetActive only on lamps whose state differs, so a steady lamp costs a comparison per
// frame.
void Switch(std::vector<Ref<GameObject>>& lamps, bool on) {
  for (Ref<GameObject>& lamp : lamps)
    if (GameObject* g = lamp.get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

void CarLights::Describe(TypeTable<CarLights>& t) {
  t.Field("brakeLamps", &CarLights::brakeLamps)
      .Field("reverseLamps", &CarLights::reverseLamps)
      .Field("headLamps", &CarLights::headLamps)
      .Field("controls", &CarLights::controls)
      .Field("headlightKey", &CarLights::headlightKey);
}

void CarLights::LateUpdate() {
  const Vehicle* car = gameObject()->GetComponent<Vehicle>();
  const bool driven = car && car->isControlled();
  Switch(brakeLamps, driven && car->brakeInput() > 0);
  Switch(reverseLamps, driven && car->gear() < 0);
  const Canvas* shown = controls.get();
  if (driven && shown && shown->enabled() && World::Get().time().timeScale > 0 &&
      Input::GetKeyDown(headlightKey))
    headlights_ = !headlights_;
  // headlights_ outlives the driver: headlamps left on go dark when nobody drives and light again
  // once someone does.
  Switch(headLamps, driven && headlights_);
}

}  // namespace freeride
