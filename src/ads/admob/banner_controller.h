// The AdMob standard banner (320 x 50, top of the screen): a view created and loaded on request; a
// loaded view is displayed by the SDK.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class bannerController : public Component {
 public:
  std::string BannerId;  // authored ad unit (a setting)
  std::shared_ptr<admob::BannerView> _bannerView;
  bool bannerAvailable = false;  // set when an ad loaded; never cleared
  bool bannerShowing = false;    // set when the banner opens full-screen content; never cleared

  void CreateBannerView();
  // Subscribes the handlers again on every call, also on a view that has them.
  void LoadAd();
  void ListenToAdEvents();
  void DestroyAd();
  void ShowBanner();
  void HideBanner();
  bool IsAdmobBannerAvailable() const { return bannerAvailable; }

  static void Describe(TypeTable<bannerController>& t);
};

}  // namespace freeride
