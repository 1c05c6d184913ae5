// Triangle meshes for the built-in primitives, the wheel and the car body, built on the CPU from a
// MeshDesc (the GPU side caches one per distinct description). Sizes are baked in, in metres.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/mesh_renderer.h"

namespace freeride {

// Which colour of the material a vertex takes: the base colour, the wheel's rim colour, or one of the
// fixed trims a car needs (glass, dark parts, head and tail lights).
enum class MeshPart : uint8_t { Base = 0, Rim = 1, Dark = 2, Glass = 3, HeadLight = 4, TailLight = 5 };

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  float part = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from the side the normal faces
  Vector3 boundsMin, boundsMax;
};

MeshData BuildMesh(const MeshDesc& desc);

}  // namespace freeride
