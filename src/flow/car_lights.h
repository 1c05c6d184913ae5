// A car's brake and reversing lamps: small lit panels over the tail lights, switched on while the driver
// brakes or the gearbox is in reverse. A parked car (nobody at the wheel) shows neither, though its
// handbrake and brakes hold it.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class CarLights : public Component {
 public:
  std::vector<Ref<GameObject>> brakeLamps;    // authored
  std::vector<Ref<GameObject>> reverseLamps;  // authored

  static void Describe(TypeTable<CarLights>& t);

 protected:
  void LateUpdate() override;
};

}  // namespace freeride
