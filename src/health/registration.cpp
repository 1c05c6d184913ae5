#include "health/registration.h"

#include "health/check_memory_state.h"
#include "health/memory_advisor.h"
#include "health/preempt_anrs.h"
#include "platform/device/anr_supervisor.h"

namespace freeride {

void RegisterHealthComponents(ComponentRegistry& registry) {
  registry.Register<MemoryAdvisor>("MemoryAdvisor");
  registry.Register<CheckMemoryState>("CheckMemoryState");
  registry.Register<PreemptANRs>("PreemptANRs");
  // The watchdog ships with the host application, so its Java class is there whenever the game is.
  RegisterANRSupervisorJavaClass();
}

}  // namespace freeride
