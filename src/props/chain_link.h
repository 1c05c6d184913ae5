// One link of a chain prop: sits on the link template and gives every copy its weight and air drag.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

class ChainLink : public Component {
 public:
  static constexpr float kMass = 0.2f;
  static constexpr float kDrag = 0.05f;

  Ref<Rigidbody> rb;

  static void Describe(TypeTable<ChainLink>& t);

 protected:
  void Awake() override;
};

}  // namespace freeride
