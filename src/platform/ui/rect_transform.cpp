#include "platform/ui/rect_transform.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/event_system.h"

namespace freeride {

void FieldTraits<Rect>::Load(Rect& out, const Json& j, LoadContext&) {
  auto v = detail::Floats(j, 4, 4, "[x, y, width, height]");
  for (float f : v)
    if (!std::isfinite(f)) throw LoadError("expected finite numbers");
  if (v[2] < 0 || v[3] < 0) throw LoadError("width and height must not be negative");
  out = {v[0], v[1], v[2], v[3]};
}

RectTransform* RectTransform::parentRect() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  return nullptr;
}

Rect RectTransform::screenRect() const {
  if (!stretch_) return rect_;
  if (auto* parent = parentRect()) return parent->screenRect();
  Vector2 screen = World::Current() ? EventSystem::Instance()->screenSize() : EventSystem::kDefaultScreenSize;
  return {0, 0, screen.x, screen.y};
}

void RectTransform::SetRect(Rect rect) {
  rect_ = rect;
  stretch_ = false;
}

Vector3 RectTransform::position() const {
  Rect r = screenRect();
  return {r.x + r.width * pivot_.x, r.y + r.height * pivot_.y, 0};
}

void RectTransform::SetPosition(Vector3 p) {
  Rect r = screenRect();
  SetRect({p.x - r.width * pivot_.x, p.y - r.height * pivot_.y, r.width, r.height});
  if (transform()) transform()->SetPosition(p);
}

void RectTransform::Describe(TypeTable<RectTransform>& t) {
  t.Field("rect", &RectTransform::rect_)
      .Field("stretch", &RectTransform::stretch_)
      .Field("pivot", &RectTransform::pivot_);
}

}  // namespace freeride
