/*
 * Binds the renderer's two authored fields to their names in the type table.
 */
#include "character/skinned_mesh_renderer.h"

namespace freeride {

void SkinnedMeshRenderer::Describe(TypeTable<SkinnedMeshRenderer>& t) {
  t.Field("material", &SkinnedMeshRenderer::material).Field("mesh", &SkinnedMeshRenderer::mesh);
}

}  // namespace freeride
