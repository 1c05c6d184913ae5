// Holds one AdMob app-open ad: loads it, shows it for the placement gate unless a full-screen ad has just
// closed, and reloads after every close and every failure to show.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class AppOpenController : public Component {
 public:
  std::string AppOpenId;  // authored ad unit (a setting)
  std::shared_ptr<admob::AppOpenAd> appOpenAd;
  bool AppOpenLoaded = false;  // the first ad has loaded; never cleared

  void LoadAppOpenAd();
  void ShowAppOpenAd();
  bool IsAppOpenAvailable() const { return appOpenAd != nullptr; }
  void RegisterAppOpenEventHandlers(const std::shared_ptr<admob::AppOpenAd>& ad);
  // Waits for the first ad, then asks for an app-open ad from the second launch on; nothing starts it.
  Routine ShowAppOpenWhenItIsLoaded();

  static void Describe(TypeTable<AppOpenController>& t);
};

}  // namespace freeride
