// Holds one AdMob interstitial for its ad unit: loads it, shows it for the placement gate and keeps
// itself stocked after every close and every failure to show.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class InterstitialController : public Component {
 public:
  std::string InterstitalID;  // authored ad unit (a setting)
  std::shared_ptr<admob::InterstitialAd> _interstitialAd;

  void LoadInterstitialAd();
  // The caller makes sure an ad is held and can be shown.
  void ShowInterstitialAd();
  bool IsAdmobInterstitialAvailable();
  void RegisterEventHandlers(const std::shared_ptr<admob::InterstitialAd>& interstitialAd);

  static void Describe(TypeTable<InterstitialController>& t);
};

}  // namespace freeride
