// The game's cars as meshes: its wheels (a tyre over one of four rim styles) and its car bodies (a
// lower body, a glass greenhouse under a roof, lights, grille and sills), from a MeshDesc's few numbers
// so that five cars differ in shape. The renderer builds them through BuildMesh and knows nothing of
// their look.
#pragma once

#include <array>

#include "platform/render/mesh_builder.h"

namespace freeride {

// How the cars' fixed trims look, whatever their material.
struct TrimLook {
  float color[3];
  float shine;    // the highlight's strength, 0 to 1 (a plain surface 0.15)
  float glow[3];  // light of its own, added to the lit colour
};
// For MeshPart::Dark, Glass, HeadLight and TailLight, in that order.
const std::array<TrimLook, 4>& CarTrims();

// A wheel around +X: width d.size.x, diameter d.size.y, d.rim's pattern in MeshPart::Rim.
void BuildWheel(MeshBuilder& b, const MeshDesc& d);
// A car body nose towards +Z: width d.size.x, height d.size.y, length d.size.z, shaped by d.body.
void BuildCarBody(MeshBuilder& b, const MeshDesc& d);

}  // namespace freeride
