/*
 * Copies the options into the authored scene objects, skipping a reference that resolves to null,
 * with ApplyEverywhere as the way in for code that holds no applier of its own.
 */
#include "flow/options_applier.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace freeride {

void OptionsApplier::Describe(TypeTable<OptionsApplier>& t) {
  t.Field("controls", &OptionsApplier::controls)
      .Field("orbitCamera", &OptionsApplier::orbitCamera)
      .Field("dashboard", &OptionsApplier::dashboard)
      .Field("arrows", &OptionsApplier::arrows)
      .Field("wheel", &OptionsApplier::wheel)
      .Field("tilt", &OptionsApplier::tilt);
}

void OptionsApplier::Apply(const GameOptions& options) {
  if (auto* c = controls.get()) c->touchSteering = options.steeringSensitivity;
  if (auto* cam = orbitCamera.get()) cam->sensitivity = options.cameraSensitivity;
  if (auto* hud = dashboard.get()) hud->SetUnit(options.mph);
  // All three controls are compared with the same mode, so switching to one also turns the other
  // two off; with Wheel chosen, the arrows and the tilt marker go inactive.
  for (auto& ref : arrows)
    if (auto* g = ref.get()) g->SetActive(options.steering == TouchSteeringMode::Arrows);
  if (auto* g = wheel.get()) g->SetActive(options.steering == TouchSteeringMode::Wheel);
  if (auto* g = tilt.get()) g->SetActive(options.steering == TouchSteeringMode::Tilt);
}

void OptionsApplier::ApplyEverywhere(const GameOptions& options) {
  for (auto* applier : World::Get().FindObjectsOfType<OptionsApplier>()) applier->Apply(options);
}

}  // namespace freeride
