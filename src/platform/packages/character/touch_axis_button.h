// An on-screen control that holds a virtual axis at `value` while a finger is on it: a pedal, a steering
// button, the handbrake. Several held at once add up; the player's controls read the sum. While held,
// its image turns more opaque (`heldAlpha`), so the player sees the press under the finger.
#pragma once

#include <map>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/engine/world.h"
#include "platform/ui/pointer_events.h"

namespace freeride {

// What the touch controls hold now, per axis name.
class TouchAxes : public WorldSystem {
 public:
  float Sum(std::string_view axis) const;
  bool empty() const { return held_.empty(); }
  void Hold(uint64_t control, const std::string& axis, float value) { held_[control] = {axis, value}; }
  void Release(uint64_t control) { held_.erase(control); }

 private:
  std::map<uint64_t, std::pair<std::string, float>> held_;  // by control id, so the sum is in a fixed order
};

class TouchAxisButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // Authored.
  std::string axis = "Vertical";
  float value = 1;
  float heldAlpha = 0.85f;

  bool held() const { return pointers_ > 0; }

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;

  static void Describe(TypeTable<TouchAxisButton>& t);

 protected:
  void OnDisable() override;

 private:
  void Release();

  int pointers_ = 0;     // fingers on the control
  float idleAlpha_ = 0;  // the image's own alpha, while it is raised
};

}  // namespace freeride
