/*
 * Fills one component registry by passing it, by reference, through a registration function for
 * each included module: the platform's modules first, then the services and the game's own. It
 * keeps no state and looks at no result.
 */
#include "app/registration.h"

#include "ads/ad_networks_registration.h"
#include "ads/placement_registration.h"
#include "audio/registration.h"
#include "character/registration.h"
#include "flow/registration.h"
#include "garage/registration.h"
#include "health/registration.h"
#include "platform/audio/registration.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/physics/registration.h"
#include "platform/render/registration.h"
#include "platform/scene/registration.h"
#include "platform/tween/registration.h"
#include "platform/ui/registration.h"
#include "props/registration.h"
#include "services/analytics_registration.h"
#include "services/remote_config_registration.h"

namespace freeride {

// A new module needs both its include above and its call here, since this function does not
// discover modules. The registry belongs to the caller, and each call adds to what the earlier
// ones left in it.
void RegisterAllComponents(ComponentRegistry& registry) {
  RegisterUiComponents(registry);
  RegisterTweenComponents(registry);
  RegisterAudioComponents(registry);
  RegisterPhysicsComponents(registry);
  RegisterSceneComponents(registry);
  RegisterRenderComponents(registry);
  RegisterVehiclePackageComponents(registry);
  RegisterCharacterPackageComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterRemoteConfigComponents(registry);
  RegisterHealthComponents(registry);
  RegisterGameAudioComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterAdNetworkComponents(registry);
  RegisterAdPlacementComponents(registry);
  RegisterFlowComponents(registry);
  RegisterGarageComponents(registry);
  RegisterPropsComponents(registry);
}

}  // namespace freeride
