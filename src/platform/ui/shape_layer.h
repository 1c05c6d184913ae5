// Flat-coloured convex polygons that code draws into an element each frame (a map), where an Image is an
// authored picture. Points are canvas units from the centre of the element's rectangle; the painter cuts
// every polygon to the rectangle, or to the circle inside it when `circular`, so what lies outside never
// reaches the screen.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class ShapeLayer : public Component {
 public:
  struct Polygon {
    std::vector<Vector2> points;  // convex, counter-clockwise
    Color color;
  };

  bool circular = false;  // authored

  // Drawn in order, later ones on top. Kept between frames: Clear() keeps the storage.
  void Clear() { used_ = 0; }
  // A polygon to fill; its point list is cleared and returned for the caller to fill in.
  std::vector<Vector2>& Add(Color color);
  const Polygon* begin() const { return polygons_.data(); }
  const Polygon* end() const { return polygons_.data() + used_; }
  size_t size() const { return used_; }

  static void Describe(TypeTable<ShapeLayer>& t);

 private:
  std::vector<Polygon> polygons_;
  size_t used_ = 0;
};

}  // namespace freeride
