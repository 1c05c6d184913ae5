#include "platform/render/ui_draw_list.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/art/icons.h"
#include "platform/render/ui_geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/overlay_painter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shape_layer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace freeride {
namespace {

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The buttons' tints cross-fade to a new state's colour over the colour block's fade duration, on the
// real-time clock, as the window shows them. What is drawn only: the state itself changes at once.
struct TintFades : WorldSystem {
  struct Fade {
    Color from, to;
    double start = 0;
    uint64_t frame = 0;  // the last build that drew the button
  };
  std::unordered_map<uint64_t, Fade> fades;  // by the button's object
  uint64_t frame = 0;

  static Color At(const Fade& f, double now, float duration) {
    float t = duration > 0 ? Mathf::Clamp01(static_cast<float>((now - f.start) / duration)) : 1;
    return {Mathf::Lerp(f.from.r, f.to.r, t), Mathf::Lerp(f.from.g, f.to.g, t),
            Mathf::Lerp(f.from.b, f.to.b, t), Mathf::Lerp(f.from.a, f.to.a, t)};
  }
  Color Tint(uint64_t id, Color target, double now, float duration) {
    auto [it, fresh] = fades.try_emplace(id, Fade{target, target, now, frame});
    Fade& f = it->second;
    if (!fresh && !(f.to == target)) f = {At(f, now, duration), target, now, frame};
    f.frame = frame;
    return At(f, now, duration);
  }
  // Buttons not drawn in the last build start afresh when they show again.
  void Prune() {
    std::erase_if(fades, [this](const auto& e) { return e.second.frame != frame; });
    ++frame;
  }
};

class CanvasPainter {
 public:
  CanvasPainter(UiGeometry& g, const EventSystem* events, TintFades& fades, double now)
      : g_(g), fades_(fades), now_(now) {
    if (!events) return;
    for (auto* o : events->HoveredClickTargets()) hovered_.insert(o);
    for (auto* o : events->PressedClickTargets()) pressed_.insert(o);
    for (auto* o : events->PressTargets()) held_.insert(o);
  }

  // Depth first, as the event system hit-tests: later siblings and children lie on top. Elements
  // stretched (or laid over the whole reference) under such parents up to the canvas cover the whole
  // window, so backdrops and dimming panels fill the safe insets too.
  void Tree(GameObject& obj, bool parentCoversWindow = true) {
    if (!obj.activeInHierarchy() || obj.destroyRequested()) return;
    // One look at the components, by exact type: this runs for every element every frame.
    Parts parts;
    for (auto& c : obj.components()) {
      const std::type_info& t = typeid(*c);
      if (t == typeid(Canvas) && !c->enabled()) return;
      if (t == typeid(RectTransform) && !parts.rect) parts.rect = static_cast<RectTransform*>(c.get());
      if (!c->enabled()) continue;
      if (t == typeid(Image)) parts.images.push_back(static_cast<Image*>(c.get()));
      if (t == typeid(Text)) parts.texts.push_back(static_cast<Text*>(c.get()));
      if (t == typeid(Button) && !parts.button) parts.button = static_cast<Button*>(c.get());
      if (t == typeid(Slider) && !parts.slider) parts.slider = static_cast<Slider*>(c.get());
      if (t == typeid(ShapeLayer)) parts.shapes.push_back(static_cast<ShapeLayer*>(c.get()));
    }
    bool coversWindow = parentCoversWindow && (!parts.rect || parts.rect->coversScreen());
    if (parts.rect) Element(obj, coversWindow ? g_.screen() : parts.rect->screenRect(), parts);
    for (auto* child : obj.transform()->children()) Tree(*child->gameObject(), coversWindow);
  }

 private:
  SelectionState State(const GameObject& obj, const Button& b) const {
    if (!b.IsInteractable()) return SelectionState::Disabled;
    if (pressed_.count(&obj)) return SelectionState::Pressed;
    if (hovered_.count(&obj)) return SelectionState::Highlighted;
    return SelectionState::Normal;
  }

  struct Parts {
    RectTransform* rect = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    std::vector<Image*> images;
    std::vector<Text*> texts;
    std::vector<ShapeLayer*> shapes;
  };

  void Element(GameObject& obj, const Rect& r, const Parts& parts) {
    Color tint = Color::white();
    if (const Button* b = parts.button)
      tint = fades_.Tint(obj.GetInstanceID(), b->Tint(State(obj, *b)), now_, b->colors().fadeDuration);
    for (auto* img : parts.images) {
      Color c = Times(img->color, tint);
      if (img->sprite.empty() || !PaintIcon(g_, img->sprite, r, c))
        g_.Shape(r, img->shape, img->cornerRadius, c, img->fillMethod, img->fillAmount());
    }
    for (auto* layer : parts.shapes) PaintShapes(*layer, r);
    if (parts.slider) PaintSlider(*parts.slider, r, held_.count(&obj) > 0);
    for (auto* t : parts.texts) g_.Text(r, t->text, t->fontSize, t->color, t->alignment, t->bold);
  }

  // Each polygon moved to the rectangle's centre and cut to the rectangle (or its inner circle), one
  // half-plane per edge of that outline.
  void PaintShapes(const ShapeLayer& layer, const Rect& r) {
    if (layer.size() == 0) return;
    const Vector2 c = r.center();
    outline_ = layer.circular ? g_.CirclePoints(c, std::min(r.width, r.height) / 2) : g_.RectPoints(r);
    for (const ShapeLayer::Polygon& shape : layer) {
      clipped_.clear();
      for (Vector2 p : shape.points) clipped_.push_back(c + p);
      for (size_t i = 0; i < outline_.size() && clipped_.size() >= 3; ++i) {
        Vector2 a = outline_[i], b = outline_[(i + 1) % outline_.size()];
        Vector2 n{b.y - a.y, a.x - b.x};  // outward for a counter-clockwise outline
        const float d = n.x * a.x + n.y * a.y;
        // Most of a map lies well inside most edges: no cut, no copy.
        if (std::all_of(clipped_.begin(), clipped_.end(),
                        [&](Vector2 p) { return n.x * p.x + n.y * p.y <= d; }))
          continue;
        clipped_ = ClipHalfPlane(clipped_, n, d);
      }
      if (clipped_.size() >= 3) g_.Convex(clipped_, shape.color);
    }
  }

  // A rounded track across the rectangle, filled up to a round handle at the value; the handle grows a
  // little while a pointer drags it.
  void PaintSlider(const Slider& s, const Rect& r, bool dragged) {
    float alpha = s.interactable ? 1.f : 0.5f;
    auto faded = [alpha](Color c) { return Color{c.r, c.g, c.b, c.a * alpha}; };
    float track = std::max(4.f, r.height * 0.3f);
    float cy = r.y + r.height / 2;
    float hx = r.x + r.width * s.normalizedValue();
    g_.Box({r.x, cy - track / 2, r.width, track}, faded(s.trackColor), track / 2);
    if (hx > r.x) g_.Box({r.x, cy - track / 2, hx - r.x, track}, faded(s.fillColor), track / 2);
    float radius = r.height * (dragged ? 0.55f : 0.45f);
    g_.Disc({hx, cy}, radius + 2, faded({0, 0, 0, 0.25f}));
    g_.Disc({hx, cy}, radius, faded(s.handleColor));
  }

  UiGeometry& g_;
  TintFades& fades_;
  double now_;
  std::unordered_set<const GameObject*> hovered_, pressed_, held_;
  std::vector<Vector2> outline_, clipped_;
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

std::vector<Overlay*> OverlaysOf(const World& world) {
  const auto* overlays = world.FindSystem<Overlays>();
  return overlays ? overlays->BottomFirst() : std::vector<Overlay*>{};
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
  auto& fades = world->System<TintFades>();
  CanvasPainter painter(g, world->FindSystem<EventSystem>(), fades, realtimeNow);
  for (auto* canvas : canvases) painter.Tree(*canvas);
  fades.Prune();

  // The overlays (the ad SDKs' own views) lie over the game's UI.
  for (Overlay* overlay : OverlaysOf(*world)) overlay->Paint(g, realtimeNow);
}

bool UiPointer(World& world, const CanvasMapping& mapping, UiPointerEvent kind, float windowX, float windowY,
               int pointerId) {
  Vector2 p = mapping.WindowToCanvas(windowX, windowY);
  bool down = kind == UiPointerEvent::Down;
  Rect screen = mapping.Area();
  double now = world.time().realtime;
  std::vector<Overlay*> overlays = OverlaysOf(world);
  for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
    if ((*it)->CoversScreen()) {
      // It covers the game: nothing reaches the UI under it, and the UI forgets the pointer, so what it
      // hovered or held before the ad opened is not still lit when the ad closes.
      world.System<EventSystem>().PointerLeave(pointerId);
      if (kind != UiPointerEvent::Move) (*it)->Pointer(down, p, screen, now);
      return true;
    }
  // The overlays lie over the game's UI and take the presses over them; a release ends a press where it
  // began, on the UI or on an overlay.
  auto& events = world.System<EventSystem>();
  if (kind != UiPointerEvent::Move && pointerId >= kMousePointerId && !events.IsPressed(pointerId)) {
    bool overView = false;
    for (Overlay* overlay : overlays) overView = overlay->Pointer(down, p, screen, now) || overView;
    if (overView) return true;
  }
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
