/*
 * Enters the analytics wrapper in the component registry under its class name.
 */
#include "services/analytics_registration.h"

#include "services/firebase_analytics.h"

namespace freeride {

void RegisterAnalyticsComponents(ComponentRegistry& registry) {
  registry.Register<FirebaseAnalytics>("FirebaseAnalytics");
}

}  // namespace freeride
