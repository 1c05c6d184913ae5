// Added to an object that a tween is linked to, so the tween dies the moment the object is disabled or
// destroyed, even when it comes back in the same frame.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class TweenLink : public Component {
 public:
  static void Describe(TypeTable<TweenLink>&) {}

 protected:
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace freeride
