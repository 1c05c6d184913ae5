/*
 * Keeps a record for each pressed pointer and sends its events to handlers found by walking up
 * from the top-most hit. PointerDown settles the targets for the whole press; Drag and PointerUp
 * read them from the record, and only a click needs a second hit test at release. Handlers may
 * change the scene or call back into the system, so records are copied or erased before events go
 * out. Hover positions are kept apart from presses, because a mouse hovers without a button down.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace freeride {
namespace {

template <class H>
bool HasHandler(const GameObject& g) {
  for (auto& c : g.components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The object itself or its nearest ancestor with a live handler of kind H.
template <class H>
GameObject* FindHandlerUp(GameObject* g) {
  for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
    if (HasHandler<H>(*t->gameObject())) return t->gameObject();
  return nullptr;
}

// Every live handler of kind H on `g`; a handler may disable, destroy or deactivate what follows it.
template <class H, class F>
void Send(GameObject* g, const char* what, F&& call) {
  if (!g || !g->activeInHierarchy()) return;
  // Targets are gathered before the first call, because a handler that adds or removes components
  // would disturb a loop over the live list. Each is then checked again just before its turn.
  std::vector<Ref<Component>> targets;
  for (auto& c : g->components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // A handler that throws a standard exception is logged, and the ones after it still run.
    try {
      call(*dynamic_cast<H*>(c));
    } catch (const std::exception& e) {
      Log::Error("{} handler on '{}' failed: {}", what, g->name(), e.what());
    }
  }
}

bool IsRaycastTarget(const GameObject& g) {
  for (auto& c : g.components()) {
    if (!c->isActiveAndEnabled()) continue;
    Component* p = c.get();
    if (auto* image = dynamic_cast<Image*>(p); image && image->raycastTarget) return true;
    if (dynamic_cast<Button*>(p) || dynamic_cast<IPointerDownHandler*>(p) || dynamic_cast<IDragHandler*>(p) ||
        dynamic_cast<IPointerUpHandler*>(p) || dynamic_cast<IPointerClickHandler*>(p))
      return true;
  }
  return false;
}

// Whether pointers can reach `g` through its canvases, and the sorting order of the outermost one.
bool CanvasOrder(const GameObject& g, int& order) {
  bool any = false;
  for (Transform* t = g.transform(); t; t = t->parent()) {
    for (auto* canvas : t->gameObject()->GetComponents<Canvas>()) {
      if (!canvas->enabled()) return false;
      any = true;
      // Overwritten at each canvas on the way up, so the outermost one decides: a canvas of order
      // 5 inside one of order 1 ranks as 1.
      order = canvas->sortingOrder;
    }
  }
  return any;
}

struct Hit {
  GameObject* object = nullptr;
  int order = 0;
};

// Visits a parent before its children and siblings in order, which is what makes the tie rule
// below favour the element drawn later. An inactive object ends the walk for its whole subtree.
void RaycastTree(GameObject& g, Vector2 p, Hit& best) {
  if (!g.activeInHierarchy() || g.destroyRequested()) return;
  if (auto* rect = g.GetComponent<RectTransform>(); rect && rect->Contains(p) && IsRaycastTarget(g)) {
    int order = 0;
    // Drawn later means on top: an equal sorting order lets the later element win.
    if (CanvasOrder(g, order) && (!best.object || order >= best.order)) best = {&g, order};
  }
  // Children are tried even when the parent was missed, as they may reach outside its rectangle.
  for (auto* child : g.transform()->children()) RaycastTree(*child->gameObject(), p, best);
}

bool IsSelfOrDescendant(const GameObject& ancestor, const GameObject& g) {
  for (const Transform* t = g.transform(); t; t = t->parent())
    if (t->gameObject() == &ancestor) return true;
  return false;
}

}  // namespace

GameObject* EventSystem::RaycastTop(Vector2 position) const {
  Hit best;
  // Walks start at roots only, and one best hit is carried through all of them, so canvases in
  // separate trees compete by sorting order.
  for (auto* obj : World::Get().objects())  // may hold nulls until the World purges them
    if (obj && !obj->transform()->parent()) RaycastTree(*obj, position, best);
  return best.object;
}

void EventSystem::PointerDown(Vector2 position, int pointerId) {
  // This release is a full one: it can still click if the last position lies over the click
  // target.
  if (auto it = pointers_.find(pointerId); it != pointers_.end()) PointerUp(it->second.last, pointerId);
  hover_[pointerId] = position;
  Pointer p;
  p.pressPosition = p.last = position;
  GameObject* hit = RaycastTop(position);
  p.overUi = hit != nullptr;
  GameObject* down = FindHandlerUp<IPointerDownHandler>(hit);
  p.click = FindHandlerUp<IPointerClickHandler>(hit);
  p.drag = FindHandlerUp<IDragHandler>(hit);
  // Without a down handler the click target stands in, so it still receives the up event and
  // counts as a press target.
  p.press = down ? down : p.click.get();
  // Stored before the event is sent, so a down handler that asks about this pointer finds it
  // pressed.
  pointers_[pointerId] = p;
  PointerEventData e{position, Vector2::zero(), pointerId, position};
  Send<IPointerDownHandler>(down, "Pointer-down", [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::Drag(Vector2 position, int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;  // a pointer moving without a press drags nothing
  Vector2 delta = position - it->second.last;
  if (delta == Vector2::zero()) return;
  // Moved on before sending, so each delta starts where the previous one ended: a press at x 10
  // dragged to 15 and then 18 gives 5 and 3.
  it->second.last = position;
  // A copy, because a drag handler may release this pointer and erase the record.
  Pointer p = it->second;
  PointerEventData e{position, delta, pointerId, p.pressPosition};
  Send<IDragHandler>(p.drag.get(), "Drag", [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(Vector2 position, int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  // Erased before any handler runs, so a nested release or leave of the same pointer finds nothing
  // and cannot send a second up event.
  pointers_.erase(it);
  if (pointerId == kMousePointerId)
    hover_[pointerId] = position;
  else
    hover_.erase(pointerId);  // a lifted finger is nowhere
  PointerEventData e{position, position - p.last, pointerId, p.pressPosition};
  Send<IPointerUpHandler>(p.press.get(), "Pointer-up", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  GameObject* click = p.click.get();
  // The hit test comes after the up handlers, so a panel they opened over the element prevents the
  // click.
  if (click && FindHandlerUp<IPointerClickHandler>(RaycastTop(position)) == click)
    Send<IPointerClickHandler>(click, "Click", [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::PointerLeave(int pointerId) {
  hover_.erase(pointerId);
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  // No leaving position is given, so the up event reports the last known one with no movement.
  PointerEventData e{p.last, Vector2::zero(), pointerId, p.pressPosition};
  Send<IPointerUpHandler>(p.press.get(), "Pointer-up", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
}

void EventSystem::PointerMove(Vector2 position, int pointerId) {
  hover_[pointerId] = position;
  Drag(position, pointerId);
}

std::vector<GameObject*> EventSystem::HoveredClickTargets() const {
  std::vector<GameObject*> out;
  // Two pointers over the same element list it twice.
  for (auto& [id, position] : hover_)
    if (GameObject* g = FindHandlerUp<IPointerClickHandler>(RaycastTop(position))) out.push_back(g);
  return out;
}

std::vector<GameObject*> EventSystem::PressedClickTargets() const {
  std::vector<GameObject*> out;
  for (auto& [id, p] : pointers_) {
    GameObject* g = p.click.get();
    // Drag keeps the last position current, so a press that slides off its element drops out and
    // returns when it slides back.
    if (g && FindHandlerUp<IPointerClickHandler>(RaycastTop(p.last)) == g) out.push_back(g);
  }
  return out;
}

std::vector<GameObject*> EventSystem::PressTargets() const {
  std::vector<GameObject*> out;
  for (auto& [id, p] : pointers_)
    if (GameObject* g = p.press.get()) out.push_back(g);
  return out;
}

bool EventSystem::DragOn(GameObject& target, Vector2 from, Vector2 to, int steps, std::string* why,
                         int pointerId) {
  std::string reason;
  GameObject* hit = nullptr;
  // The first two cases would also fail the hit test; asking them first gives a more exact reason.
  if (!target.activeInHierarchy()) {
    reason = "inactive";
  } else if (!CanvasesEnabled(target)) {
    reason = "hidden by a disabled canvas";
  } else if (!(hit = RaycastTop(from))) {
    reason = fmt::format("nothing takes the pointer at ({}, {})", from.x, from.y);
  } else if (!IsSelfOrDescendant(target, *hit)) {
    reason = fmt::format("'{}' takes the pointer at ({}, {})", hit->name(), from.x, from.y);
  }
  if (!reason.empty()) {
    if (why) *why = reason;
    return false;
  }
  // Zero or negative steps become one, which also keeps the division below valid.
  steps = std::max(1, steps);
  PointerDown(from, pointerId);
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // The last step uses the end point itself, so rounding cannot leave the drag short. From x 0
    // to 100 in 4 steps the drags land on 25, 50, 75 and 100.
    Drag(i == steps ? to : from + (to - from) * t, pointerId);
  }
  PointerUp(to, pointerId);
  return true;
}

bool EventSystem::IsPointerOverUI() {
  // Instance() needs a World, so without one the answer is given here.
  if (!World::Current()) return false;
  Vector3 m = Input::mousePosition();
  return Instance()->IsOverUI({m.x, m.y});
}

bool EventSystem::IsPointerOverUI(int touchId) {
  if (!World::Current()) return false;
  for (int i = 0, n = Input::touchCount(); i < n; ++i) {
    Touch t = Input::GetTouch(i);
    if (t.fingerId == touchId) return Instance()->IsOverUI(t.position);
  }
  return false;
}

}  // namespace freeride
