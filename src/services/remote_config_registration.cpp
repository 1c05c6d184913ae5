#include "services/remote_config_registration.h"

#include "platform/engine/process_state.h"
#include "services/remote_config_manager.h"

namespace freeride {

void RegisterRemoteConfigComponents(ComponentRegistry& registry) {
  registry.Register<RemoteConfigManager>("RemoteConfigManager");
  // The simulated service and the host's source choice live outside the process and are not reset here.
  ProcessState::AddReset("remote-config", [] { RemoteConfigManager::Instance = nullptr; });
}

}  // namespace freeride
