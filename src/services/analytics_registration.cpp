#include "services/analytics_registration.h"

#include "platform/engine/process_state.h"
#include "services/firebase_analytics.h"

namespace freeride {

void RegisterAnalyticsComponents(ComponentRegistry& registry) {
  registry.Register<FirebaseAnalytics>("FirebaseAnalytics");
  ProcessState::AddReset("services.analytics", [] { FirebaseAnalytics::ResetStatics(); });
}

}  // namespace freeride
