#include "app/registration.h"

#include "audio/registration.h"
#include "flow/registration.h"
#include "platform/audio/registration.h"
#include "platform/tween/registration.h"
#include "platform/ui/registration.h"
#include "services/analytics_registration.h"

namespace freeride {

void RegisterAllComponents(ComponentRegistry& registry) {
  RegisterUiComponents(registry);
  RegisterTweenComponents(registry);
  RegisterAudioComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterGameAudioComponents(registry);
  RegisterFlowComponents(registry);
}

}  // namespace freeride
