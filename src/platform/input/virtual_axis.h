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

  void Update(float value) { value_ = value; }
  float GetValue() const { return value_; }
  float GetValueRaw() const { return value_; }

  // Takes this axis out of the registry of the current World (when it is the one registered).
  void Remove();

 private:
  std::string name_;
  bool matchWithInputManager_;
  float value_ = 0;
};

}  // namespace freeride
