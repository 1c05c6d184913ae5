// Where a UI element lies on the screen: a rectangle in canvas units (origin bottom-left), either given
// in the 1920x1080 reference layout or stretched over its parent element (the whole screen when it has
// none). On a screen of another shape the layout's elements keep to the corners and edges they were laid
// out against (see docs/ui.md for the rule).
#pragma once

#include <array>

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

// Which point of the screen an element keeps its distance to when the screen is not 16:9. Auto takes it
// from where the element (or the group of neighbours it belongs to) lies in the reference layout.
enum class Anchor { Auto, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

template <>
struct EnumNames<Anchor> {
  static constexpr std::array values = {
      std::pair{"Auto", Anchor::Auto},     std::pair{"TopLeft", Anchor::TopLeft},
      std::pair{"Top", Anchor::Top},       std::pair{"TopRight", Anchor::TopRight},
      std::pair{"Left", Anchor::Left},     std::pair{"Center", Anchor::Center},
      std::pair{"Right", Anchor::Right},   std::pair{"BottomLeft", Anchor::BottomLeft},
      std::pair{"Bottom", Anchor::Bottom}, std::pair{"BottomRight", Anchor::BottomRight}};
};

class RectTransform : public Component {
 public:
  static constexpr Rect kReference{0, 0, 1920, 1080};
  // Neighbours closer than this in the reference layout move as one group.
  static constexpr float kGroupGap = 64;

  // The part of the screen the UI lays itself out on, in canvas units: the window less its safe insets
  // (Screen), the reference rectangle where nothing draws.
  static Rect ScreenArea();

  // The rectangle on the screen now.
  Rect screenRect() const;
  bool Contains(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

  // The rectangle in the reference layout; ends stretching.
  void SetRect(Rect rect);
  bool stretch() const { return stretch_; }
  void SetStretch(bool on);
  // Stretched, or laid over the whole reference: the element is a backdrop for the whole screen.
  bool coversScreen() const;
  Anchor anchor() const { return anchor_; }
  void SetAnchor(Anchor anchor);
  // The anchor Auto resolves to (the given one otherwise), as fractions of the screen: 0 left or bottom,
  // 0.5 the middle, 1 right or top.
  Vector2 anchorPoint() const;

  // The pivot, a point given in fractions of the rectangle (0.5, 0.5 is its centre).
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot) { pivot_ = pivot; }
  // The pivot's place on the screen, z 0.
  Vector3 position() const;
  // Moves the rectangle so its pivot lies at (p.x, p.y) on the screen as it is, keeping its size and the
  // anchor it has now (a marker under a finger, a knob on a wheel: out of any group, its edges never
  // glued); the object's transform follows, so world-position readers agree.
  void SetPosition(Vector3 p);

  // The nearest ancestor element, or null.
  RectTransform* parentRect() const;

  static void Describe(TypeTable<RectTransform>& t);

 private:
  // Where an element lies and how what lies under it moves: by `offset` from the reference layout, or,
  // when `free`, each child by its own anchor (the children of the stretched roots).
  struct Placement {
    Rect rect;
    Vector2 offset;
    bool free = false;
  };
  Placement Place(const Rect& area) const;
  // Groups this element's auto-anchored siblings and resolves their anchors, once until one changes.
  void ResolveGroup() const;
  void SiblingsChanged();

  Rect rect_;
  bool stretch_ = false;
  bool placed_ = false;  // SetPosition put it at a screen point, its anchor kept
  Anchor anchor_ = Anchor::Auto;
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 autoAnchor_;
  mutable bool autoResolved_ = false;
};

}  // namespace freeride
