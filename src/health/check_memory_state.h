// The front the ad gating calls before a full-screen ad: asks the memory advisor to measure again and
// keeps a copy of its state. One instance survives scene loads.
#pragma once

#include "health/memory_advisor.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/type_table.h"

namespace freeride {

class CheckMemoryState : public Component {
 public:
  static CheckMemoryState* Instance();  // the current World's one, or null
  Ref<MemoryAdvisor> memoryAdvisor;     // authored; required
  MemoryAdvisor::MemoryState _memorystate = MemoryAdvisor::MemoryState::OK;  // what the ad gating reads

  // Measures again and copies the advisor's state. A failing Java call (AndroidJavaException) or a
  // missing advisor (std::runtime_error) throws to the caller and leaves _memorystate as it was.
  void CheckMemory();
  // From the stored copy; does not measure.
  bool IsEnoughMemory() const { return _memorystate != MemoryAdvisor::MemoryState::Critical; }

  static void Describe(TypeTable<CheckMemoryState>& t);

 protected:
  void OnEnable() override;

 private:
  bool enabledOnce_ = false;
};

}  // namespace freeride
