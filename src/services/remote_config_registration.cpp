/*
 * Puts the remote configuration store into the component registry under its type name.
 */
#include "services/remote_config_registration.h"

#include "services/remote_config_manager.h"

namespace freeride {

void RegisterRemoteConfigComponents(ComponentRegistry& registry) {
  registry.Register<RemoteConfigManager>("RemoteConfigManager");
}

}  // namespace freeride
