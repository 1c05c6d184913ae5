// Repeated scenery: copies of a template (a tree, a parking line, a kerb stone) laid out in a row under
// this object, `step` apart in its frame. The template waits switched off; the copies are live.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class PieceRow : public Component {
 public:
  // Authored.
  Ref<GameObject> piece;
  int count = 1;
  Vector3 step{0, 0, 1};

  static constexpr int kMaxCount = 1000;

  static void Describe(TypeTable<PieceRow>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
