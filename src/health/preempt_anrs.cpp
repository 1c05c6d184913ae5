#include "health/preempt_anrs.h"

#include "platform/device/java_bridge.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

void PreemptANRs::Describe(TypeTable<PreemptANRs>& t) {
  t.Op("OnTestButtonClicked", &PreemptANRs::OnTestButtonClicked);
}

// A missing watchdog class or method throws AndroidJavaException, which is logged with its message; the
// game goes on without a watchdog.

void PreemptANRs::Start() {
  DontDestroyOnLoad(gameObject());
  try {
    AndroidJavaClass supervisor(kSupervisorClass);
    supervisor.CallStatic("create");
    supervisor.CallStatic("start");
  } catch (const AndroidJavaException& e) {
    Log::Error("AndroidJavaException: {}", e.what());
  }
}

void PreemptANRs::OnTestButtonClicked() {
  try {
    AndroidJavaClass supervisor(kSupervisorClass);
    supervisor.CallStatic("start");
    supervisor.CallStatic("generateANROnMainThreadTEST");
  } catch (const AndroidJavaException& e) {
    Log::Error("AndroidJavaException: {}", e.what());
  }
}

}  // namespace freeride
