// Facts about the device's hardware.
#pragma once

#include "platform/device/device.h"

namespace freeride {

namespace SystemInfo {
// RAM in MB, from the OS unless the host set it (Device::SetSystemMemoryMB).
inline int systemMemorySize() {
  return Device::SystemMemoryMB();
}
}  // namespace SystemInfo

}  // namespace freeride
