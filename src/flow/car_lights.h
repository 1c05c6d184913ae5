// A car's lamps: small lit panels over its lights. The brake lamps light while the driver brakes, the
// reversing lamps while the gearbox is in reverse, the headlamps from one press of the headlight key to
// the next (only at the wheel, with the driving controls showing and the game running). A parked car
// (nobody at the wheel) shows none, though its handbrake and brakes hold it.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/canvas.h"

namespace freeride {

class CarLights : public Component {
 public:
  std::vector<Ref<GameObject>> brakeLamps;    // authored
  std::vector<Ref<GameObject>> reverseLamps;  // authored
  std::vector<Ref<GameObject>> headLamps;     // authored
  Ref<Canvas> controls;                       // authored: the driving canvas, off under a screen
  std::string headlightKey = "L";             // authored

  static void Describe(TypeTable<CarLights>& t);

 protected:
  void LateUpdate() override;

 private:
  bool headlights_ = false;
};

}  // namespace freeride
