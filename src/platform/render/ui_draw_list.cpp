#include "platform/render/ui_draw_list.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace freeride {
namespace {

uint32_t Pack(Color c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
  return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

}  // namespace

const FontAtlas& UiFontAtlas() {
  static const FontAtlas atlas{1, 1, {255}, 1};
  return atlas;
}

void BuildUiDrawList(World* world, const CanvasMapping& mapping, double, UiDrawList& out) {
  out.vertices.clear();
  out.indices.clear();
  out.commands.clear();
  if (!world) return;
  for (auto* obj : world->objects()) {
    if (!obj->activeInHierarchy() || !CanvasesEnabled(*obj)) continue;
    auto* image = obj->GetComponent<Image>();
    auto* rt = obj->GetComponent<RectTransform>();
    if (!image || !rt || !image->enabled()) continue;
    Rect r = rt->screenRect();
    r.width *= image->fillAmount();
    Vector2 a = mapping.CanvasToWindow({r.x, r.y}),
            b = mapping.CanvasToWindow({r.x + r.width, r.y + r.height});
    auto base = static_cast<uint32_t>(out.vertices.size());
    uint32_t c = Pack(image->color);
    out.vertices.insert(out.vertices.end(),
                        {{a.x, a.y, 0, 0, c}, {b.x, a.y, 1, 0, c}, {b.x, b.y, 1, 1, c}, {a.x, b.y, 0, 1, c}});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (!out.indices.empty()) out.commands.push_back({0, 0, static_cast<uint32_t>(out.indices.size())});
}

bool UiPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX, float windowY,
               int pointerId) {
  Vector2 p = mapping.WindowToCanvas(windowX, windowY);
  auto& events = world.System<EventSystem>();
  bool over = events.IsOverUI(p);
  switch (kind) {
    case UiPointerEvent::Move:
      if (events.IsPressed(pointerId)) events.Drag(p, pointerId);
      break;
    case UiPointerEvent::Down:
      events.PointerDown(p, pointerId);
      break;
    case UiPointerEvent::Up:
      events.PointerUp(p, pointerId);
      break;
  }
  return over;
}

}  // namespace freeride
