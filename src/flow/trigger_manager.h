// The door trigger: shows the enter-vehicle button while the player stands in a car door's volume.
#pragma once

#include "platform/engine/world.h"

namespace freeride {

class TriggerManager : public Component {
 public:
  Ref<GameObject> enterVehicleBtn;

  static void Describe(TypeTable<TriggerManager>& t);

 protected:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace freeride
