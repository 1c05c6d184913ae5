// Starts the host application's ANR watchdog once, and offers its test trigger for a debug button.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class PreemptANRs : public Component {
 public:
  static constexpr const char* kSupervisorClass = "ANRSupervisor";

  // Bound to a test button: starts the watchdog (if it is not running) and blocks the main thread long
  // enough for it to report.
  void OnTestButtonClicked();

  static void Describe(TypeTable<PreemptANRs>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
