// A named input axis that code writes (a touch pad, an on-screen stick) and any consumer reads by name
// through CrossPlatformInputManager.
#pragma once

#include <string>

namespace freeride {

class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name, bool matchWithInputManager = true)
      : name_(std::move(name)), matchWithInputManager_(matchWithInputManager) {}

  const std::string& name() const { return name_; }
  // Also stands for the input-manager axis of the same name on platforms that have one.
  bool matchWithInputManager() const { return matchWithInputManager_; }

  void Update(float value) {
    value_ = value;
    travel_ += value;
  }
  float GetValue() const { return value_; }
  float GetValueRaw() const { return value_; }
  // The sum of every value written: a reader that turns by what changed since its last look moves once
  // per drag step, however many frames the held value lasts and however many steps come in one frame.
  double travel() const { return travel_; }

  // Takes this axis out of the registry of the current World (when it is the one registered).
  void Remove();

 private:
  std::string name_;
  bool matchWithInputManager_;
  float value_ = 0;
  double travel_ = 0;
};

}  // namespace freeride
