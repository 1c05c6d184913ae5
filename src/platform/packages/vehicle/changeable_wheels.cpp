/*
 * Swaps the visible wheels of a car for copies of a template and passes the template's radius and
 * grip on to the wheel colliders. The vehicle is told last, once all its colliders hold their new
 * values.
 */
#include "platform/packages/vehicle/changeable_wheels.h"

#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/wheel_model.h"

namespace freeride {

ChangeableWheels* ChangeableWheels::Instance() {
  return InstanceOf<ChangeableWheels>();
}

void ChangeableWheels::Describe(TypeTable<ChangeableWheels>& t) {
  t.Field("wheels", &ChangeableWheels::wheels);
}

void ChangeableWheels::OnEnable() {
  if (!Instance()) ClaimInstance(this);
}

bool ChangeableWheels::ChangeWheels(Vehicle* vehicle, GameObject* wheel, bool applyRadius) {
  if (!vehicle || !wheel) {
    Log::Warning("ChangeWheels: {} given; the wheels stay as they are", !vehicle ? "no vehicle" : "no wheel");
    return false;
  }
  const WheelModel* shape = wheel->GetComponent<WheelModel>();
  if (applyRadius && (!shape || shape->radius <= 0))
    Log::Warning("ChangeWheels: wheel '{}' has no radius; the wheel colliders keep theirs", wheel->name());

  for (WheelCollider* collider : vehicle->AllWheelColliders()) {
    Transform* old = collider->wheelModel.get();
    // A collider without a model is skipped whole, so it keeps its radius and grip too.
    if (!old) continue;
    // When the template is itself the fitted model it stays, since replacing it would destroy the
    // template.
    if (old->gameObject() != wheel) {
      GameObject* fitted = World::Get().Instantiate(*wheel, old->parent());
      Transform* ft = fitted->transform();
      ft->SetLocalPosition(old->localPosition());
      ft->SetLocalRotation(old->localRotation());
      fitted->SetActive(true);  // templates are kept switched off in the scene
      collider->wheelModel = ft;
      // The old model goes last, after its parent and local pose have been read.
      World::Get().Destroy(old->gameObject());
    }
    if (applyRadius && shape && shape->radius > 0) collider->radius = shape->radius;
    if (shape && shape->grip > 0) collider->grip = shape->grip;  // the tyre's grip goes with it
  }
  // FitWheels compares the new radii with those last taken: four standing wheels going from 0.30
  // to 0.35 lift the car by 0.05.
  vehicle->FitWheels();
  return true;
}

void FieldTraits<WheelRecord>::Load(WheelRecord& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object() || j.size() != 1 || !j.contains("wheel"))
    throw LoadError("expected {\"wheel\": OBJECT PATH or null}");
  FieldTraits<Ref<GameObject>>::Load(out.wheel, j["wheel"], ctx);
}

}  // namespace freeride
