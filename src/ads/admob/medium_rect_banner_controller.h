// The AdMob medium rectangle (300 x 250, bottom left), the game's adaptive banner: the first show request
// creates and loads the view, later ones show it again.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class MediumRectBannerController : public Component {
 public:
  std::string MRecId;  // authored ad unit (a setting)
  std::shared_ptr<admob::BannerView> _bannerView;
  bool MrecAvailable = false;  // nothing sets it

  void CreateBannerView();
  // Subscribes the handlers again on every call, also on a view that has them.
  void LoadAd();
  void ListenToAdEvents();
  void DestroyAd();
  void ShowMRec();
  void HideMRec();
  bool IsAdmobMrecAvailable() const { return MrecAvailable; }

  static void Describe(TypeTable<MediumRectBannerController>& t);
};

}  // namespace freeride
