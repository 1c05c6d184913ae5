// Where a UI element lies on the screen: a rectangle in screen pixels (origin bottom-left), either given
// directly or stretched over its parent element (the whole screen when it has none).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // Left and bottom edges inside, right and top edges outside, so neighbours never both contain a point.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool operator==(const Rect&) const = default;
};

// Authored as [x, y, width, height]; width and height must not be negative.
template <>
struct FieldTraits<Rect> {
  static void Load(Rect& out, const Json& j, LoadContext& ctx);
  static void Copy(Rect& dst, const Rect& src, const RefRemap&) { dst = src; }
};

class RectTransform : public Component {
 public:
  // The rectangle on the screen now.
  Rect screenRect() const;
  bool Contains(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

  void SetRect(Rect rect);  // ends stretching
  bool stretch() const { return stretch_; }
  void SetStretch(bool on) { stretch_ = on; }

  // The pivot, a point given in fractions of the rectangle (0.5, 0.5 is its centre).
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot) { pivot_ = pivot; }
  // The pivot's place on the screen, z 0.
  Vector3 position() const;
  // Moves the rectangle so its pivot lies at (p.x, p.y), keeping its size; the object's transform
  // follows, so world-position readers agree.
  void SetPosition(Vector3 p);

  // The nearest ancestor element, or null.
  RectTransform* parentRect() const;

  static void Describe(TypeTable<RectTransform>& t);

 private:
  Rect rect_;
  bool stretch_ = false;
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace freeride
