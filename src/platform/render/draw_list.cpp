/*
 * Sorts a frame's draw items into index orders for the passes and tests world boxes against the
 * view. DrawLists::Build splits the items by opacity, shadow casting and the sign of their depth,
 * then orders each list; RunEnd then finds how far one instanced call reaches in such an order.
 * The lists hold indices, so they mean something only beside the same, unchanged item vector.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace freeride {
namespace {

bool Opaque(const DrawItem& it) {
  return it.instance.color[3] >= 0.99f;
}

// Mesh in the high 32 bits, texture in the low: mesh 2 with texture 5 gives 0x200000005, so keys
// compare by mesh first.
uint64_t RunKey(const DrawItem& it) {
  return static_cast<uint64_t>(it.mesh) << 32 | it.texture;
}

}  // namespace

WorldBox TransformBox(const Mat4& model, Vector3 boundsMin, Vector3 boundsMax) {
  Vector3 lc = (boundsMin + boundsMax) * 0.5f, le = (boundsMax - boundsMin) * 0.5f;
  WorldBox box{model.TransformPoint(lc), {}};
  // The rotated box's extents along each world axis.
  for (int i = 0; i < 3; ++i) {
    // Absolute matrix entries give the widest reach: half extents (2, 1, 1) turned 90 degrees
    // about y become (1, 1, 2).
    float* ep = i == 0 ? &box.extents.x : i == 1 ? &box.extents.y : &box.extents.z;
    *ep = std::abs(model.at(i, 0)) * le.x + std::abs(model.at(i, 1)) * le.y + std::abs(model.at(i, 2)) * le.z;
  }
  return box;
}

Frustum::Frustum(const Mat4& vp) {
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 2; ++s) {
      float sign = s == 0 ? 1.f : -1.f;
      float* p = planes[i * 2 + s];
      // Clip space keeps -w <= x <= w, hence w + x >= 0 and w - x >= 0. The planes stay
      // unnormalised, as Intersects needs only the sign.
      for (int c = 0; c < 4; ++c) p[c] = vp.at(3, c) + sign * vp.at(i, c);
    }
}

bool Frustum::Intersects(const WorldBox& box) const {
  Vector3 c = box.centre, e = box.extents;
  for (auto& p : planes) {
    float r = e.x * std::abs(p[0]) + e.y * std::abs(p[1]) + e.z * std::abs(p[2]);
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + r < 0) return false;
  }
  return true;
}

void DrawLists::Build(const std::vector<DrawItem>& items) {
  casters_.clear();
  opaque_.clear();
  transparent_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    // Comes before the depth test, so an item outside the view can still cast a shadow into it.
    if (it.shadows && Opaque(it)) casters_.push_back(i);
    if (it.depth < 0) continue;
    (Opaque(it) ? opaque_ : transparent_).push_back(i);
  }
  SortOpaqueRuns(items);
  std::sort(casters_.begin(), casters_.end(),
            [&](size_t a, size_t b) { return items[a].mesh < items[b].mesh; });
  std::sort(transparent_.begin(), transparent_.end(),
            [&](size_t a, size_t b) { return items[a].depth > items[b].depth; });
}

void DrawLists::SortOpaqueRuns(const std::vector<DrawItem>& items) {
  // A run sorts by its nearest item; huge pieces after everything else.
  runs_.clear();
  for (size_t i : opaque_) {
    const DrawItem& it = items[i];
    runs_.emplace_back(RunKey(it), it.radius > kHugeRadius ? 1e9f + it.depth : it.depth);
  }
  std::sort(runs_.begin(), runs_.end());  // by key, nearest first within a key
  // Keeps the first entry of each key, which the sort made its smallest depth.
  runs_.erase(std::unique(runs_.begin(), runs_.end(), [](auto& a, auto& b) { return a.first == b.first; }),
              runs_.end());
  runDepth_.resize(items.size());
  for (size_t i : opaque_) {
    uint64_t key = RunKey(items[i]);
    auto run =
        std::lower_bound(runs_.begin(), runs_.end(), key, [](auto& r, uint64_t k) { return r.first < k; });
    runDepth_[i] = run->second;
  }
  std::sort(opaque_.begin(), opaque_.end(), [&](size_t a, size_t b) {
    uint64_t ka = RunKey(items[a]), kb = RunKey(items[b]);
    if (ka == kb) return false;
    float da = runDepth_[a], db = runDepth_[b];
    // The key breaks ties: without it two runs at equal depth could interleave, and RunEnd would
    // cut them into many short calls.
    return da != db ? da < db : ka < kb;
  });
}

size_t RunEnd(const std::vector<DrawItem>& items, const std::vector<size_t>& order, size_t start,
              bool byTexture) {
  const DrawItem& first = items[order[start]];
  size_t end = start + 1;
  while (end < order.size() && items[order[end]].mesh == first.mesh &&
         (!byTexture || items[order[end]].texture == first.texture))
    ++end;
  return end;
}

}  // namespace freeride
