/*
 * Maps axis names to shared axis objects held by the calling thread's current World, which must
 * exist before the registry is used. Producers get an axis from SharedAxis or RegisterVirtualAxis
 * and write to it directly or through SetAxis; GetAxis and GetAxisTravel then read that same
 * object by name.
 */
#include "platform/input/cross_platform_input_manager.h"

#include "platform/engine/log.h"

namespace freeride {

bool CrossPlatformInputManager::AxisExists(std::string_view name) {
  return Registry().axes.count(name) > 0;
}

std::shared_ptr<VirtualAxis> CrossPlatformInputManager::RegisterVirtualAxis(
    std::shared_ptr<VirtualAxis> axis) {
  if (!axis) {
    Log::Error("RegisterVirtualAxis: no axis given");
    return nullptr;
  }
  auto& axes = Registry().axes;
  auto it = axes.find(axis->name());
  if (it != axes.end()) {
    // Registering the same object twice is silent; only a different object under a taken name is
    // logged, and it is not stored.
    if (it->second != axis) Log::Error("There is already a virtual axis named {} registered.", axis->name());
    return it->second;
  }
  axes.emplace(axis->name(), axis);
  return axis;
}

void CrossPlatformInputManager::UnRegisterVirtualAxis(std::string_view name) {
  auto& axes = Registry().axes;
  auto it = axes.find(name);
  // Drops only the registry's reference: a holder's axis stays alive, but its writes no longer
  // reach GetAxis, and a later SharedAxis makes a separate one.
  if (it != axes.end()) axes.erase(it);
}

std::shared_ptr<VirtualAxis> CrossPlatformInputManager::VirtualAxisReference(std::string_view name) {
  auto& axes = Registry().axes;
  auto it = axes.find(name);
  return it == axes.end() ? nullptr : it->second;
}

std::shared_ptr<VirtualAxis> CrossPlatformInputManager::SharedAxis(std::string_view name) {
  if (auto axis = VirtualAxisReference(name)) return axis;
  return RegisterVirtualAxis(std::make_shared<VirtualAxis>(std::string(name), true));
}

// Read every frame by cameras: no shared handle is copied for a look-up.
float CrossPlatformInputManager::GetAxis(std::string_view name) {
  auto& axes = Registry().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0.f : it->second->GetValue();
}

double CrossPlatformInputManager::GetAxisTravel(std::string_view name) {
  auto& axes = Registry().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0. : it->second->travel();
}

void CrossPlatformInputManager::SetAxis(std::string_view name, float value) {
  auto& axes = Registry().axes;
  // Unlike SharedAxis, a write never creates the axis.
  if (auto it = axes.find(name); it != axes.end()) it->second->Update(value);
}

}  // namespace freeride
