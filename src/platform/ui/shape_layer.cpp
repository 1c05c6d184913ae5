/*
 * Reuses the polygons of earlier frames, with their point capacity.
 */
#include "platform/ui/shape_layer.h"

namespace freeride {

// Fill the returned list before the next Add, which may reallocate polygons_ and leave it
// dangling.
std::vector<Vector2>& ShapeLayer::Add(Color color) {
  if (used_ == polygons_.size()) polygons_.emplace_back();
  Polygon& p = polygons_[used_++];
  p.color = color;
  p.points.clear();
  return p.points;
}

void ShapeLayer::Describe(TypeTable<ShapeLayer>& t) {
  t.Field("circular", &ShapeLayer::circular);
}

}  // namespace freeride
