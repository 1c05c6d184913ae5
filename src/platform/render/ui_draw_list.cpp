#include "platform/render/ui_draw_list.h"

#include <algorithm>
#include <unordered_set>

#include "platform/render/ui_geometry.h"
#include "platform/render/ui_icons.h"
#include "platform/sdk/admob/admob_simulator.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/mediation_sdk.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace freeride {
namespace {

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

class CanvasPainter {
 public:
  CanvasPainter(UiGeometry& g, const EventSystem* events) : g_(g) {
    if (!events) return;
    for (auto* o : events->HoveredClickTargets()) hovered_.insert(o);
    for (auto* o : events->PressedClickTargets()) pressed_.insert(o);
  }

  // Depth first, as the event system hit-tests: later siblings and children lie on top.
  void Tree(GameObject& obj) {
    if (!obj.activeInHierarchy() || obj.destroyRequested()) return;
    for (auto* canvas : obj.GetComponents<Canvas>())
      if (!canvas->enabled()) return;
    if (auto* rect = obj.GetComponent<RectTransform>()) Element(obj, rect->screenRect());
    for (auto* child : obj.transform()->children()) Tree(*child->gameObject());
  }

 private:
  SelectionState State(const GameObject& obj, const Button& b) const {
    if (!b.IsInteractable()) return SelectionState::Disabled;
    if (pressed_.count(&obj)) return SelectionState::Pressed;
    if (hovered_.count(&obj)) return SelectionState::Highlighted;
    return SelectionState::Normal;
  }

  void Element(GameObject& obj, const Rect& r) {
    Color tint = Color::white();
    if (auto* b = obj.GetComponent<Button>(); b && b->enabled()) tint = b->Tint(State(obj, *b));
    for (auto* img : obj.GetComponents<Image>()) {
      if (!img->enabled()) continue;
      Color c = Times(img->color, tint);
      if (!PaintIcon(g_, img->sprite, r, c))
        g_.Shape(r, img->shape, img->cornerRadius, c, img->fillMethod, img->fillAmount());
    }
    if (auto* s = obj.GetComponent<Slider>(); s && s->enabled()) PaintSlider(*s, r);
    for (auto* t : obj.GetComponents<Text>())
      if (t->enabled()) g_.Text(r, t->text, t->fontSize, t->color, t->alignment, t->bold);
  }

  // A rounded track across the rectangle, filled up to a round handle at the value.
  void PaintSlider(const Slider& s, const Rect& r) {
    float alpha = s.interactable ? 1.f : 0.5f;
    auto faded = [alpha](Color c) { return Color{c.r, c.g, c.b, c.a * alpha}; };
    float track = std::max(4.f, r.height * 0.3f);
    float cy = r.y + r.height / 2;
    float hx = r.x + r.width * s.normalizedValue();
    g_.Box({r.x, cy - track / 2, r.width, track}, faded(s.trackColor), track / 2);
    if (hx > r.x) g_.Box({r.x, cy - track / 2, hx - r.x, track}, faded(s.fillColor), track / 2);
    float radius = r.height * 0.45f;
    g_.Disc({hx, cy}, radius + 2, faded({0, 0, 0, 0.25f}));
    g_.Disc({hx, cy}, radius, faded(s.handleColor));
  }

  UiGeometry& g_;
  std::unordered_set<const GameObject*> hovered_, pressed_;
};

bool HasCanvas(const GameObject& obj) {
  return !obj.GetComponents<Canvas>().empty();
}

// The outermost canvases, each with its sorting order, in hierarchy order.
void CollectCanvases(GameObject& obj, std::vector<GameObject*>& out) {
  if (!obj.activeInHierarchy() || obj.destroyRequested()) return;
  if (HasCanvas(obj)) {
    out.push_back(&obj);
    return;
  }
  for (auto* child : obj.transform()->children()) CollectCanvases(*child->gameObject(), out);
}

int SortingOrder(const GameObject& obj) {
  auto canvases = obj.GetComponents<Canvas>();
  return canvases.empty() ? 0 : canvases.front()->sortingOrder;
}

}  // namespace

void BuildUiDrawList(World* world, const CanvasMapping& mapping, double realtimeNow, UiDrawList& out) {
  out.Clear();
  if (!world) return;
  UiGeometry g(mapping, out);
  std::vector<GameObject*> canvases;
  for (auto* obj : world->objects())  // may hold nulls until the World purges them
    if (obj && !obj->transform()->parent()) CollectCanvases(*obj, canvases);
  std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
    return SortingOrder(*a) < SortingOrder(*b);
  });
  CanvasPainter painter(g, world->FindSystem<EventSystem>());
  for (auto* canvas : canvases) painter.Tree(*canvas);

  // The ad SDKs' own views lie over the game's UI, a full-screen ad over everything.
  if (auto* mediation = world->FindSystem<MediationSimulator>()) mediation->PaintViews(g);
  if (auto* admob = world->FindSystem<admob::AdmobSimulator>()) admob->PaintViews(g);
  if (auto* ad = world->FindSystem<AdDisplay>(); ad && ad->IsOpen()) {
    ad->Tick(realtimeNow);
    ad->Paint(g, realtimeNow);
  }
}

bool UiPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX, float windowY,
               int pointerId) {
  Vector2 p = mapping.WindowToCanvas(windowX, windowY);
  if (auto* ad = world.FindSystem<AdDisplay>(); ad && ad->IsOpen()) {
    // The ad covers the game: nothing reaches the UI under it.
    if (kind != UiPointerEvent::Move)
      ad->Pointer(kind == UiPointerEvent::Down, p, WindowInCanvas(mapping), world.time().realtime);
    return true;
  }
  auto& events = world.System<EventSystem>();
  switch (kind) {
    case UiPointerEvent::Move:
      events.PointerMove(p, pointerId);
      return events.IsPressed(pointerId) ? events.IsPressedOverUI(pointerId) : events.IsOverUI(p);
    case UiPointerEvent::Down:
      events.PointerDown(p, pointerId);
      return events.IsPressedOverUI(pointerId);
    case UiPointerEvent::Up: {
      bool took = events.IsPressedOverUI(pointerId);
      events.PointerUp(p, pointerId);
      return took;
    }
  }
  return false;
}

}  // namespace freeride
