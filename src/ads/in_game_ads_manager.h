// The play-time-limited interstitials of the gameplay scene. Screens ask for one through the static
// ShowInGameInterstitial; the ad gate decides with the shared play timer.
#pragma once

#include <string>

#include "ads/zell_ads_manager.h"

namespace freeride {

class InGameAdsManager : public Component {
 public:
  // Shows an in-game interstitial when the play timer has reached the remote `GamesAdTimer` and the
  // `InGameAd` switch is on; otherwise nothing.
  static void ShowInGameInterstitial(const std::string& status) { Zell_AdsManager::Gate().ShowInGameInterstitial(status); }
};

}  // namespace freeride
