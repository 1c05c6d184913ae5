/*
 * Rejects an authored click call that gives no argument to an operation needing one, with a
 * LoadError that names its index.
 */
#include "platform/ui/ui_event.h"

#include "platform/engine/world.h"

namespace freeride::detail {

void CheckClickCalls(const std::vector<PersistentCall>& calls) {
  for (size_t i = 0; i < calls.size(); ++i) {
    const PersistentCall& call = calls[i];
    if (call.hasArg || call.type == "GameObject") continue;
    const ComponentType* type = World::Get().registry().Find(call.type);
    const OpInfo* op = type ? type->FindOp(call.op) : nullptr;
    // An unknown type or operation passes without an error here.
    if (op && op->arg != ArgKind::None)
      throw LoadError("[" + std::to_string(i) + "]: " + call.type + "." + call.op + " needs an argument");
  }
}

}  // namespace freeride::detail
