// The simulated AdMob network of one World: initialisation after its latency (whatever the network), loads
// that complete after theirs and fail without network or without fill for their format (`fill admob
// FORMAT off`; the network's sample units always fill), full-screen ads that cover the screen through
// AdDisplay, and banner views that show a loaded ad while visible. Every event is a trail line
// "ad admob FORMAT EVENT"; ad unit identifiers never reach the log or the trail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdk/admob/admob_sdk.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/ad_sdk_support.h"

namespace freeride::admob {

class AdmobSimulator : public WorldSystem, public Overlay {
 public:
  static AdmobSimulator* Instance();
  AdmobSimulator() { World::Get().System<Overlays>().Add(*this, AdOverlayDepth::kAdmobViews); }

  void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  void SetRequestConfiguration(const RequestConfiguration& c) { requestConfiguration_ = c; }
  const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }
  void SetRaiseAdEventsOnMainThread(bool on) { raiseOnMainThread_ = on; }
  bool raiseAdEventsOnMainThread() const { return raiseOnMainThread_; }
  bool initialized() const { return initialized_; }

  // A full-screen load: `complete` is delivered with no error and the ad, or with the error.
  void Load(std::shared_ptr<FullScreenAd> ad, std::function<void(std::optional<LoadAdError>)> complete);
  void Show(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward);

  void LoadView(const std::shared_ptr<BannerView>& view);
  void SetViewVisible(BannerView& view, bool visible);
  void DestroyView(BannerView& view);

  // The player has watched the rewarded ad that is open to its end; it stays on screen until closed.
  bool EarnReward();
  // The player taps a banner view: clicked, then its landing page opens full-screen; CloseBannerPage
  // closes that page again.
  void ClickBanner(BannerView& view);
  void CloseBannerPage(BannerView& view);

  void LateFrame() override;

  // The views on screen (visible and loaded), each at its position on a screen in canvas units.
  struct ScreenView {
    Rect rect;
    std::shared_ptr<BannerView> view;
  };
  std::vector<ScreenView> ViewsOnScreen(const Rect& screen) const;
  void Paint(OverlayPainter& painter, double now) override;
  // A pointer press or release: a press and release on one view is a tap on it (ClickBanner, then its
  // landing page opens full screen; closing it is CloseBannerPage). True when the pointer is over a
  // view, which takes it.
  bool Pointer(bool down, Vector2 position, const Rect& screen, double now) override;

  // ---- what tests and the host read
  // Views alive and not destroyed, of format "banner" or "mrec".
  std::vector<std::shared_ptr<BannerView>> LiveViews(const std::string& format) const;
  int loadRequests(const std::string& format) const;
  std::optional<AdRequest> lastRequest(const std::string& format) const;
  bool Idle() const { return dispatcher_.Idle(); }

 private:
  struct PendingLoad {
    double due;
    std::string format;
    std::shared_ptr<FullScreenAd> ad;  // full-screen loads
    std::function<void(std::optional<LoadAdError>)> complete;
    std::weak_ptr<BannerView> view;  // view loads
    uint64_t viewLoadId = 0;
  };
  struct Showing {
    std::shared_ptr<FullScreenAd> ad;
    std::function<void(const Reward&)> onReward;
    bool opened = false;
    bool rewarded = false;
  };

  std::optional<LoadAdError> LoadError(const std::string& format, const std::string& adUnit) const;
  void CompleteLoad(PendingLoad& load);
  void Finish(AdOutcome outcome);
  void Open();
  void FailShow(const std::shared_ptr<FullScreenAd>& ad, int code, const std::string& message);
  void MaybeDisplay(BannerView& view);
  AdValue Paid(const std::string& format) const;
  ResponseInfo NextResponse();
  void Deliver(std::function<void()> fn);
  template <class... Args>
  void Raise(const SdkEvent<Args...>& event, Args... args) {
    RaiseSdkEvent(dispatcher_, AdNetworkSimSettings::Admob().callbackThread, raiseOnMainThread_, event,
                  std::move(args)...);
  }

  RequestConfiguration requestConfiguration_;
  bool raiseOnMainThread_ = false;
  bool initialized_ = false;
  std::optional<double> initDue_;
  std::vector<std::function<void(const InitializationStatus&)>> initCallbacks_;
  std::vector<PendingLoad> pending_;
  std::vector<std::weak_ptr<BannerView>> views_;
  std::map<std::string, int> loadRequests_;
  std::map<std::string, AdRequest> lastRequest_;
  std::optional<Showing> showing_;
  std::weak_ptr<BannerView> pressedView_;
  uint64_t nextResponse_ = 1;
  AdCallbackDispatcher dispatcher_;  // last: its worker stops before the rest goes
};

}  // namespace freeride::admob
