// The registry of virtual axes shared by input producers and consumers. Two users of one name share one
// axis: the second finds the first's with AxisExists / VirtualAxisReference instead of registering.
// The registry belongs to the World: axes are registered by scene components, and a fresh World (a test,
// the host's restart) starts with none.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/world.h"
#include "platform/input/virtual_axis.h"

namespace freeride {

class VirtualAxisRegistry : public WorldSystem {
 public:
  std::map<std::string, std::shared_ptr<VirtualAxis>, std::less<>> axes;
};

class CrossPlatformInputManager {
 public:
  using VirtualAxis = freeride::VirtualAxis;

  static bool AxisExists(std::string_view name);
  // Registers `axis` under its name and returns it. When the name is taken, logs an error, leaves the
  // registered axis in place and returns that one, so the caller still writes the shared axis.
  static std::shared_ptr<VirtualAxis> RegisterVirtualAxis(std::shared_ptr<VirtualAxis> axis);
  static void UnRegisterVirtualAxis(std::string_view name);
  // The registered axis of that name, registering a new one (matched with the input manager) when there
  // is none: how producers that share an axis by name get hold of it.
  static std::shared_ptr<VirtualAxis> SharedAxis(std::string_view name);
  // The registered axis of that name, or null.
  static std::shared_ptr<VirtualAxis> VirtualAxisReference(std::string_view name);
  // The axis's value; 0 when no axis of that name is registered.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
  // The axis's travel (the sum of the values written to it); 0 when no axis of that name is registered.
  static double GetAxisTravel(std::string_view name);
  static void SetAxis(std::string_view name, float value);  // no-op for an unknown name

 private:
  static VirtualAxisRegistry& Registry() { return World::Get().System<VirtualAxisRegistry>(); }
};

}  // namespace freeride
