/*
 * Checks the template, the row's ancestors and the count before the first copy is made, so a
 * refused row logs one error and changes nothing.
 */
#include "props/piece_row.h"

#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

namespace freeride {

void PieceRow::Describe(TypeTable<PieceRow>& t) {
  t.Field("piece", &PieceRow::piece).Field("count", &PieceRow::count).Field("step", &PieceRow::step);
}

void PieceRow::Start() {
  GameObject* source = piece.get();
  if (!source) {
    Log::Error("Row '{}' has no piece to repeat", gameObject()->name());
    return;
  }
  // A row inside its own piece would copy itself without end.
  for (Transform* t = transform(); t; t = t->parent())
    if (t == source->transform()) {
      Log::Error("Row '{}' lies inside its own piece '{}'; nothing laid out", gameObject()->name(),
                 source->name());
      return;
    }
  // Zero passes and quietly gives an empty row.
  if (count < 0 || count > kMaxCount) {
    Log::Error("Row '{}': {} pieces is out of range (0 to {})", gameObject()->name(), count, kMaxCount);
    return;
  }
  for (int i = 0; i < count; ++i) {
    GameObject* copy = World::Get().Instantiate(*source, transform());
    // The first copy sits at the row's own origin: with a step of (0, 0, 2) and a count of 3, z
    // runs 0, 2, 4.
    copy->transform()->SetLocalPosition(step * static_cast<float>(i));
    copy->SetActive(true);
  }
}

}  // namespace freeride
