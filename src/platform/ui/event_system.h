// Routes pointer presses, drags and releases to the UI element under the pointer, and answers whether a
// pointer is over UI. One per World; the host (or the window) feeds it.
//
// What pointers hit: an element (an object with a RectTransform) that is active, lies under at least one
// canvas, has no disabled canvas above it, and carries an Image with raycastTarget, a Button, or a
// component that handles pointer events. The top-most hit wins: a canvas with a higher sorting order,
// then later in the hierarchy (later siblings and deeper children lie on top). Events go to the hit
// element or its nearest ancestor that handles them, as in any UI toolkit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/ui/pointer_events.h"

namespace freeride {

class EventSystem : public WorldSystem {
 public:
  static EventSystem* Instance() { return &World::Get().System<EventSystem>(); }

  // A pointer already down that goes down again is first released where it was.
  void PointerDown(Vector2 position, int pointerId = kMousePointerId);
  // Only a pointer that moved reaches drag handlers: a finger held still sends nothing.
  void Drag(Vector2 position, int pointerId = kMousePointerId);
  void PointerUp(Vector2 position, int pointerId = kMousePointerId);
  bool IsPressed(int pointerId) const { return pointers_.count(pointerId) > 0; }
  // The pointer is down and went down over UI.
  bool IsPressedOverUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.overUi;
  }
  // The pointer went where the UI cannot follow it (onto an ad over the game, out of the window): it
  // hovers nothing, and a press it held ends without a click, so no tint or drag stays behind.
  void PointerLeave(int pointerId = kMousePointerId);
  // A pointer moving with or without a press: it hovers what lies under it (a mouse stays hovering after
  // its button goes up, a finger does not) and drags while pressed.
  void PointerMove(Vector2 position, int pointerId = kMousePointerId);

  // What the pointers do to the click targets now, for the buttons' tints: the ones a pointer hovers, and
  // the ones a pointer went down on and is still over. Hit tests are made now, so a panel that opened
  // under a still mouse takes its hover.
  std::vector<GameObject*> HoveredClickTargets() const;
  std::vector<GameObject*> PressedClickTargets() const;
  // What the pointers that are down went down on (a slider being dragged), wherever they are now.
  std::vector<GameObject*> PressTargets() const;

  // Down at `from`, `steps` drag events along the line to `to`, up at `to`. Refused, with the reason in
  // `why`, when `target` is inactive or the pointer at `from` would not hit it (or one of its children).
  bool DragOn(GameObject& target, Vector2 from, Vector2 to, int steps = 10, std::string* why = nullptr,
              int pointerId = kMousePointerId);

  // The top-most element a pointer at `position` hits, or null.
  GameObject* RaycastTop(Vector2 position) const;
  bool IsOverUI(Vector2 position) const { return RaycastTop(position) != nullptr; }

  // The mouse pointer (Input's mouse position) is over UI.
  static bool IsPointerOverUI();
  // The touch with this finger id is over UI; false when no such finger is down.
  static bool IsPointerOverUI(int touchId);

 private:
  struct Pointer {
    Ref<GameObject> press;  // took the down event (or, without a down handler, clicks)
    Ref<GameObject> drag;
    Ref<GameObject> click;
    Vector2 pressPosition;
    Vector2 last;
    bool overUi = false;
  };

  std::map<int, Pointer> pointers_;
  std::map<int, Vector2> hover_;  // where each hovering pointer is
};

}  // namespace freeride
