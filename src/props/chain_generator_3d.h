// A hanging chain built at the scene's top level from copies of one link template, each jointed to the
// one above, swinging about the world's right axis.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

class ChainGenerator3D : public Component {
 public:
  // Authored.
  Ref<GameObject> linkTemplate;  // carries a Rigidbody, a collider and a ChainLink
  int linkCount = 15;
  float linkSpacing = 0.3f;

  Ref<Rigidbody> lastLink;  // the body the next link hangs from

  static void Describe(TypeTable<ChainGenerator3D>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
