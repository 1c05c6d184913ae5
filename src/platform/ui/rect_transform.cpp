#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/device/screen.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas_mapping.h"

namespace freeride {
namespace {

// Where along one side of the reference an anchor sits: 0, 0.5 or 1 by the third a span's middle is in.
float Third(float lo, float hi, float size) {
  float mid = (lo + hi) / 2;
  if (mid <= size / 3) return 0;
  if (mid >= size * 2 / 3) return 1;
  return 0.5f;
}

Vector2 Fractions(Anchor a) {
  switch (a) {
    case Anchor::TopLeft:
      return {0, 1};
    case Anchor::Top:
      return {0.5f, 1};
    case Anchor::TopRight:
      return {1, 1};
    case Anchor::Left:
      return {0, 0.5f};
    case Anchor::Right:
      return {1, 0.5f};
    case Anchor::BottomLeft:
      return {0, 0};
    case Anchor::Bottom:
      return {0.5f, 0};
    case Anchor::BottomRight:
      return {1, 0};
    case Anchor::Auto:
    case Anchor::Center:
      break;
  }
  return {0.5f, 0.5f};
}

// How far the point at `fraction` of the reference moves to the same point of the area.
Vector2 OffsetFor(Vector2 fraction, const Rect& area) {
  const Rect& ref = RectTransform::kReference;
  return {area.x + (area.width - ref.width) * fraction.x, area.y + (area.height - ref.height) * fraction.y};
}

// The empty space between two rectangles, the larger of the gaps across and up (0 when they touch).
float Gap(const Rect& a, const Rect& b) {
  float dx = std::max({0.f, b.x - (a.x + a.width), a.x - (b.x + b.width)});
  float dy = std::max({0.f, b.y - (a.y + a.height), a.y - (b.y + b.height)});
  return std::max(dx, dy);
}

}  // namespace

void FieldTraits<Rect>::Load(Rect& out, const Json& j, LoadContext&) {
  auto v = detail::Floats(j, 4, 4, "[x, y, width, height]");
  for (float f : v)
    if (!std::isfinite(f)) throw LoadError("expected finite numbers");
  if (v[2] < 0 || v[3] < 0) throw LoadError("width and height must not be negative");
  out = {v[0], v[1], v[2], v[3]};
}

Rect RectTransform::ScreenArea() {
  if (!World::Current()) return kReference;
  return CanvasMapping::Fit(Screen::width(), Screen::height(), Screen::safeInsets()).Area();
}

RectTransform* RectTransform::parentRect() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  return nullptr;
}

Vector2 RectTransform::anchorPoint() const {
  if (anchor_ != Anchor::Auto) return Fractions(anchor_);
  if (!placed_) ResolveGroup();  // a placed element keeps the anchor it had
  return autoAnchor_;
}

void RectTransform::ResolveGroup() const {
  if (autoResolved_) return;
  // A backdrop over the whole layout sits in the middle and groups nothing: it lies under everything.
  if (coversScreen()) {
    autoAnchor_ = {0.5f, 0.5f};
    autoResolved_ = true;
    return;
  }
  // Neighbours under the same parent that are laid out in the reference and anchor themselves: a row of
  // buttons, a card and what lies on it, stay together and take the anchor of the group's bounds.
  std::vector<const RectTransform*> members;
  Transform* up = transform() ? transform()->parent() : nullptr;
  if (up) {
    for (auto* child : up->children())
      for (auto& c : child->gameObject()->components())
        if (auto* r = dynamic_cast<const RectTransform*>(c.get());
            r && !r->placed_ && r->anchor_ == Anchor::Auto && !r->coversScreen())
          members.push_back(r);
  }
  if (std::find(members.begin(), members.end(), this) == members.end()) members.push_back(this);
  std::vector<size_t> group(members.size());
  std::iota(group.begin(), group.end(), 0);
  auto root = [&group](size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = i + 1; j < members.size(); ++j)
      if (Gap(members[i]->rect_, members[j]->rect_) < kGroupGap) group[root(i)] = root(j);
  for (size_t i = 0; i < members.size(); ++i) {
    float x0 = members[i]->rect_.x, y0 = members[i]->rect_.y;
    float x1 = x0 + members[i]->rect_.width, y1 = y0 + members[i]->rect_.height;
    for (size_t j = 0; j < members.size(); ++j)
      if (root(j) == root(i)) {
        const Rect& r = members[j]->rect_;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
      }
    members[i]->autoAnchor_ = {Third(x0, x1, kReference.width), Third(y0, y1, kReference.height)};
    members[i]->autoResolved_ = true;
  }
}

void RectTransform::SiblingsChanged() {
  Transform* up = transform() ? transform()->parent() : nullptr;
  if (!up) {
    autoResolved_ = false;
    return;
  }
  for (auto* child : up->children())
    for (auto* r : child->gameObject()->GetComponents<RectTransform>()) r->autoResolved_ = false;
}

RectTransform::Placement RectTransform::Place(const Rect& area) const {
  RectTransform* parent = parentRect();
  Placement up = parent ? parent->Place(area) : Placement{area, {0, 0}, true};
  if (stretch_) {
    if (anchor_ != Anchor::Auto) return {up.rect, OffsetFor(Fractions(anchor_), area), false};
    return up;
  }
  Vector2 offset = up.offset;
  if (anchor_ != Anchor::Auto || up.free) offset = OffsetFor(anchorPoint(), area);
  // Edges laid on the reference's edges stay on the area's: bands and backdrops reach across. Shapes
  // that only bleed past an edge (a glow) keep their size, as does a placed marker.
  auto on = [this](float edge, float at) { return !placed_ && std::abs(edge - at) <= 1; };
  float x0 = rect_.x + offset.x, x1 = rect_.x + rect_.width + offset.x;
  float y0 = rect_.y + offset.y, y1 = rect_.y + rect_.height + offset.y;
  if (on(rect_.x, kReference.x)) x0 = area.x;
  if (on(rect_.x + rect_.width, kReference.x + kReference.width)) x1 = area.x + area.width;
  if (on(rect_.y, kReference.y)) y0 = area.y;
  if (on(rect_.y + rect_.height, kReference.y + kReference.height)) y1 = area.y + area.height;
  return {{x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f)}, offset, false};
}

bool RectTransform::coversScreen() const {
  const Rect& ref = kReference;
  return stretch_ || (!placed_ && rect_.x <= ref.x && rect_.y <= ref.y &&
                      rect_.x + rect_.width >= ref.width && rect_.y + rect_.height >= ref.height);
}

Rect RectTransform::screenRect() const {
  return Place(ScreenArea()).rect;
}

void RectTransform::SetRect(Rect rect) {
  rect_ = rect;
  stretch_ = false;
  placed_ = false;
  SiblingsChanged();
}

void RectTransform::SetStretch(bool on) {
  stretch_ = on;
  SiblingsChanged();
}

void RectTransform::SetAnchor(Anchor anchor) {
  anchor_ = anchor;
  SiblingsChanged();
}

Vector3 RectTransform::position() const {
  Rect r = screenRect();
  return {r.x + r.width * pivot_.x, r.y + r.height * pivot_.y, 0};
}

void RectTransform::SetPosition(Vector3 p) {
  // Where the element's anchor puts it now, and that anchor kept: on a screen of another shape it
  // moves as it would have from there (a knob with its wheel).
  Placement now = Place(ScreenArea());
  Vector2 anchor = anchorPoint();
  const Rect& r = now.rect;
  rect_ = {p.x - r.width * pivot_.x - now.offset.x, p.y - r.height * pivot_.y - now.offset.y, r.width,
           r.height};
  stretch_ = false;
  SiblingsChanged();
  placed_ = true;
  autoAnchor_ = anchor;
  autoResolved_ = true;
  if (transform()) transform()->SetPosition(p);
}

void RectTransform::Describe(TypeTable<RectTransform>& t) {
  t.Field("rect", &RectTransform::rect_)
      .Field("stretch", &RectTransform::stretch_)
      .Field("anchor", &RectTransform::anchor_)
      .Field("pivot", &RectTransform::pivot_);
}

}  // namespace freeride
