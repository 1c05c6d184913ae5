// The vehicle package's interchangeable wheel sets: one record per set, each holding a wheel template
// object (usually kept inactive in the scene), and the change-wheels operation that fits a set to a car.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {

struct WheelRecord {
  Ref<GameObject> wheel;  // the template; may be empty
};

class ChangeableWheels : public Component {
 public:
  // The first changeable-wheels component that was enabled, while it lives.
  static ChangeableWheels* Instance();  // the current World's one, or null

  std::vector<WheelRecord> wheels;  // authored

  // Replaces every visible wheel model of `vehicle` with a copy of `wheel`, at the old model's place
  // (parent, local position and rotation); the old models are destroyed. With `applyRadius`, each wheel
  // collider takes the template's radius (its WheelModel component); the template's tyre grip is taken
  // either way. False, with a warning, when there is no vehicle or no template.
  static bool ChangeWheels(Vehicle* vehicle, GameObject* wheel, bool applyRadius);

  static void Describe(TypeTable<ChangeableWheels>& t);

 protected:
  void OnEnable() override;
};

// Scene data: {"wheel": "WheelSets/Sport"} (or {"wheel": null}).
template <>
struct FieldTraits<WheelRecord> {
  static void Load(WheelRecord& out, const Json& j, LoadContext& ctx);
  static void Copy(WheelRecord& dst, const WheelRecord& src, const RefRemap& map) {
    FieldTraits<Ref<GameObject>>::Copy(dst.wheel, src.wheel, map);
  }
};

}  // namespace freeride
