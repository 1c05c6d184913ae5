// The drawable part of a character model: its shape and the name of the material it wears (a material of
// assets/materials.json). The outfit code swaps that name; the renderer draws it like a MeshRenderer.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/render/mesh_renderer.h"

namespace freeride {

class SkinnedMeshRenderer : public Component {
 public:
  std::string material;  // authored; empty for none (drawn plain grey)
  MeshDesc mesh;         // authored

  static void Describe(TypeTable<SkinnedMeshRenderer>& t);
};

}  // namespace freeride
