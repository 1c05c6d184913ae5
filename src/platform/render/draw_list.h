// What a frame draws, as plain data: each visible or shadow-casting mesh renderer becomes a DrawItem, and
// DrawLists sorts the items into the passes' orders. No GL here: the passes in renderer.cpp turn the
// lists into draw calls.
//
// Pure and cheap: Build is O(n log n) in the items, and after the first frames it reuses its storage, so
// a frame allocates nothing here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/matrix.h"

namespace freeride {

// One instance as the scene shader reads it (attributes 3 to 9).
struct Instance {
  float model[16];
  float color[4];
  float emission[4];  // rgb, texture scale
  float rim[4];
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

struct DrawItem {
  int mesh = 0;          // the renderer's mesh cache index
  uint32_t texture = 0;  // GL texture name, 0 for none
  bool shadows = false;  // casts into the sun's shadow map
  float depth = -1;      // distance from the camera; below 0 outside the view (drawn as a caster only)
  float radius = 0;      // of its world box
  Instance instance{};
};

// An object's box in world space: centre and half extents.
struct WorldBox {
  Vector3 centre, extents;
};
// The world box around the local box [boundsMin, boundsMax] under `model`.
WorldBox TransformBox(const Mat4& model, Vector3 boundsMin, Vector3 boundsMax);

// A view volume's six planes (a x + b y + c z + d >= 0 inside), from a view-projection matrix.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Mat4& viewProj);
  bool Intersects(const WorldBox& box) const;
};

// Pieces this big (the ground) lie behind everything else and are drawn last.
constexpr float kHugeRadius = 60;

// The passes' orders of a frame's items, as indices into them.
class DrawLists {
 public:
  // Sorts `items` into the three lists below, replacing the last frame's.
  void Build(const std::vector<DrawItem>& items);

  // Opaque items that cast, grouped by mesh (the shadow pass draws no textures).
  const std::vector<size_t>& casters() const { return casters_; }
  // Visible opaque items in runs of one mesh and texture, nearest run first so the depth test spares
  // the pixels behind; runs of huge pieces last.
  const std::vector<size_t>& opaque() const { return opaque_; }
  // Visible items with alpha below 1, back to front.
  const std::vector<size_t>& transparent() const { return transparent_; }

 private:
  void SortOpaqueRuns(const std::vector<DrawItem>& items);

  std::vector<size_t> casters_, opaque_, transparent_;
  std::vector<std::pair<uint64_t, float>> runs_;  // each run's key and its nearest item's sort depth
  std::vector<float> runDepth_;                   // by item: its run's sort depth
};

// One instanced call's worth: the end of the run that starts at order[start], of items with the same
// mesh and (when `byTexture`) the same texture.
size_t RunEnd(const std::vector<DrawItem>& items, const std::vector<size_t>& order, size_t start,
              bool byTexture);

}  // namespace freeride
