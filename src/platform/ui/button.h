// A clickable UI element: authored click calls plus listeners added in code, an interactable switch and
// the tint colours of its states.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/color_block.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_event.h"

namespace freeride {

// The states a selectable shows through its tint.
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Button : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;    // authored
  ButtonClickedEvent onClick;  // authored: the persistent calls; code adds listeners

  ColorBlock colors() const { return colors_; }
  void SetColors(const ColorBlock& block) { colors_ = block; }
  bool IsInteractable() const { return interactable; }

  // The tint of a state: its colour in the block times the multiplier, each channel at most 1.
  Color Tint(SelectionState state) const;

  // A click as a player's tap makes it: the listeners run only while the button is active and enabled,
  // interactable and not under a disabled canvas. Otherwise returns false with the reason ("inactive",
  // "not interactable", "hidden by a disabled canvas").
  bool Click(std::string* why = nullptr);

  void OnPointerClick(const PointerEventData& eventData) override;

  static void Describe(TypeTable<Button>& t);

 private:
  ColorBlock colors_;
};

// True when every canvas on the object or above it is enabled (also when there is none).
bool CanvasesEnabled(const GameObject& object);

}  // namespace freeride
