// Ties the adaptive banner to the life of a scene object.
#pragma once

#include "platform/engine/world.h"

namespace freeride {

class ReactBanner : public Component {
 public:
  static void Describe(TypeTable<ReactBanner>&) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace freeride
