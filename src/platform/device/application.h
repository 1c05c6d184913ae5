// The running application as the game sees it: platform, reachability, opening an address and quitting.
// Reads the current World for quitting and the Device for the rest.
#pragma once

#include <string>
#include <string_view>

#include "platform/device/device.h"

namespace freeride {

enum class RuntimePlatform { Android };

namespace Application {

inline constexpr bool isEditor() {
  return false;
}
inline constexpr RuntimePlatform platform() {
  return RuntimePlatform::Android;
}
inline NetworkReachability internetReachability() {
  return Device::Reachability();
}

// Opens a web or store address. Only "https:", "http:" and "market:" addresses with nothing a shell or
// a terminal would interpret are accepted; each is recorded as the trail line "url ADDRESS" and,
// when the device has an opener, handed to it as one argument, never through a shell. Anything else is
// refused with a warning. True when accepted.
bool OpenURL(std::string_view address);

// Why `address` would be refused, or empty when it would be opened.
std::string CheckOpenAddress(std::string_view address);

// Ends the session: the trail line "quit" (once) and the World's quit request, which saves preferences.
void Quit();

}  // namespace Application

}  // namespace freeride
