#pragma once

#include "platform/engine/type_table.h"

namespace freeride {

// MoveCamera2, ChainController3D, ChainGenerator3D, ChainLink, PieceRow.
void RegisterPropsComponents(ComponentRegistry& registry);

}  // namespace freeride
