// The game's cars as meshes: its wheels (a tyre over one of four rim styles) and its car bodies (a
// lower body, a glass greenhouse under a roof, lights, grille and sills), from a MeshDesc's few numbers
// so that five cars differ in shape. The renderer builds them through BuildMesh and knows nothing of
// their look. The trims' look (TrimLooks, declared with MeshPart) is defined here too.
#pragma once

#include "platform/render/mesh_builder.h"

namespace freeride {

// A wheel around +X: width d.size.x, diameter d.size.y, d.rim's pattern in MeshPart::Rim.
void BuildWheel(MeshBuilder& b, const MeshDesc& d);
// A car body nose towards +Z: width d.size.x, height d.size.y, length d.size.z, shaped by d.body.
void BuildCarBody(MeshBuilder& b, const MeshDesc& d);

}  // namespace freeride
