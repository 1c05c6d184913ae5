// What the ad SDK simulators share: the phone's screen while a full-screen ad covers it, and the
// outside world's ad fill per network and format.
//
// Showing a full-screen ad puts the game in the background (pause notification, no frame ticks) until the
// player watches it to the end, closes it, or it fails to show; then the game comes back to the
// foreground (un-pause notification), as on a phone.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/world.h"

namespace freeride {

enum class AdOutcome { Watched, Closed, Failed };

class AdDisplay : public WorldSystem {
 public:
  static AdDisplay& Get() { return World::Get().System<AdDisplay>(); }

  // Covers the screen with an ad. `finish` runs once, on the main thread, with the outcome, while the game
  // is still in the background; the game returns to the foreground right after. False (nothing happens)
  // when another ad already covers the screen.
  bool Open(std::string network, std::string format, std::function<void(AdOutcome)> finish);
  bool IsOpen() const { return open_; }
  const std::string& network() const { return network_; }
  const std::string& format() const { return format_; }
  // The player's answer (the host's `ad watch|close|fail`). False when no ad is open.
  bool Finish(AdOutcome outcome);

 private:
  bool open_ = false;
  std::string network_, format_;
  std::function<void(AdOutcome)> finish_;
};

// Whether each network fills each format. The outside world's, so it survives a restart; everything
// fills until told otherwise. Formats: interstitial, rewarded, rewarded-interstitial, app-open, banner, mrec.
class AdFill {
 public:
  static bool Get(const std::string& network, const std::string& format);
  static void Set(const std::string& network, const std::string& format, bool fills);
  static void Restore();  // everything fills (a new session of the host, tests)
  static bool KnownFormat(const std::string& format);
};

}  // namespace freeride
