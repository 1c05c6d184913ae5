// Triangle meshes for the built-in primitives, built on the CPU from a MeshDesc (the GPU side caches one
// per distinct description). Sizes are baked in, in metres. The wheel and the car body are the game's
// own art, generated in render/art/ with the MeshBuilder below.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/mesh_renderer.h"

namespace freeride {

// Which colour a vertex takes: the material's base colour, the wheel's rim colour, or one of the fixed
// trims a car needs (dark parts, glass, head and tail lights), which look as TrimLooks() says.
enum class MeshPart : uint8_t { Base = 0, Rim = 1, Dark = 2, Glass = 3, HeadLight = 4, TailLight = 5 };

// A trim's look, whatever the material.
struct TrimLook {
  float color[3];
  float shine;    // the highlight's strength, 0 to 1 (a plain surface 0.15)
  float glow[3];  // light of its own, added to the lit colour
};
// For MeshPart::Dark, Glass, HeadLight and TailLight, in that order: the cars' art (art/car_meshes.cpp).
const std::array<TrimLook, 4>& TrimLooks();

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

// Pure; builds every vertex anew, so the caller caches the result.
MeshData BuildMesh(const MeshDesc& desc);

// Appends vertices and triangles to a MeshData; every shape takes the part its vertices colour.
class MeshBuilder {
 public:
  explicit MeshBuilder(MeshData& out) : out_(out) {}

  Vector3 Normal(uint32_t i) const { return out_.vertices[i].normal; }
  uint32_t Vertex(Vector3 p, Vector3 n, MeshPart part);
  // A triangle wound counter-clockwise around `n`, whatever order the corners come in.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 n);
  // A flat quad a-b-c-d (in order around its edge) facing `n`.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, MeshPart part);
  // A flat convex polygon facing `n`, as a fan.
  void Polygon(const std::vector<Vector3>& points, Vector3 n, MeshPart part);
  // A flat ring (or disc when inner is 0) in the plane x = `x`, facing +X or -X.
  void Ring(float x, float inner, float outer, float side, int segments, MeshPart part);
  // The curved side of a tube around +X from x0 to x1, normals outward (or inward when `inward`).
  void TubeX(float x0, float x1, float radius, int segments, MeshPart part, bool inward = false);
  // A convex side profile (z, y) extruded across the width; every edge becomes a face of the strip.
  void ExtrudeX(const std::vector<Vector2>& profile, float halfWidth, MeshPart part);

 private:
  MeshData& out_;
};

}  // namespace freeride
