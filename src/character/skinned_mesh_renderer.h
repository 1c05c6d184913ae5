// The drawable part of a character model. There is no renderer yet, so it only holds the name of the
// material the model wears; the outfit code swaps that name.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class SkinnedMeshRenderer : public Component {
 public:
  std::string material;  // authored; empty for none

  static void Describe(TypeTable<SkinnedMeshRenderer>& t);
};

}  // namespace freeride
