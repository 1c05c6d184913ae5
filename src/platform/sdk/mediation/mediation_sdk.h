// The ad mediation SDK as the game calls it: initialisation with its callback, per-format load / ready /
// show, banner and medium-rectangle views, app-open ads, the mediation debugger, and the load, display,
// hide, failure, reward and revenue callbacks. Behind it, a deterministic simulator per World.
//
// The simulator: loads and the initialisation complete after their latencies (realtime, while the game
// runs); a load fails without network, without fill for its format (`fill mediation FORMAT off`), or
// before the SDK is initialised; the fixed test units always fill. Initialising needs the SDK key and a
// network, and an attempt made without either is dropped (the next call tries again). A full-screen ad
// covers the screen through AdDisplay until the player watches it to the end, closes it, or it fails.
// Every event is a trail line "ad mediation FORMAT EVENT"; the SDK key and ad unit identifiers never
// reach the log or the trail.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/type_table.h"
#include "platform/engine/world.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/ad_sdk_support.h"

namespace freeride {

// What the network tells about an ad. Revenue is in USD per impression.
struct MediationAdInfo {
  std::string AdUnitIdentifier;
  std::string AdFormat;  // INTER, REWARDED, APPOPEN, BANNER, MREC
  std::string NetworkName;
  std::string NetworkPlacement;
  std::string Placement;
  std::string RevenuePrecision;
  double Revenue = 0;
};

struct MediationErrorInfo {
  int Code = 0;
  std::string Message;
};

struct MediationReward {
  std::string Label;
  int Amount = 0;
};

struct MediationSdkConfiguration {
  bool IsSuccessfullyInitialized = true;
  std::string CountryCode;
};

// The SDK's position codes for banners and medium rectangles.
enum class BannerPosition {
  TopLeft,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

template <>
struct EnumNames<BannerPosition> {
  static constexpr std::array values = {
      std::pair{"TopLeft", BannerPosition::TopLeft},
      std::pair{"TopCenter", BannerPosition::TopCenter},
      std::pair{"TopRight", BannerPosition::TopRight},
      std::pair{"Centered", BannerPosition::Centered},
      std::pair{"CenterLeft", BannerPosition::CenterLeft},
      std::pair{"CenterRight", BannerPosition::CenterRight},
      std::pair{"BottomLeft", BannerPosition::BottomLeft},
      std::pair{"BottomCenter", BannerPosition::BottomCenter},
      std::pair{"BottomRight", BannerPosition::BottomRight},
  };
};

// The callbacks of one ad format. The reward callback is raised for rewarded ads only.
struct MediationAdEvents {
  SdkEvent<std::string, MediationAdInfo> OnAdLoadedEvent;
  SdkEvent<std::string, MediationErrorInfo> OnAdLoadFailedEvent;
  SdkEvent<std::string, MediationAdInfo> OnAdDisplayedEvent;
  SdkEvent<std::string, MediationErrorInfo, MediationAdInfo> OnAdDisplayFailedEvent;
  SdkEvent<std::string, MediationAdInfo> OnAdClickedEvent;
  SdkEvent<std::string, MediationAdInfo> OnAdHiddenEvent;
  SdkEvent<std::string, MediationAdInfo> OnAdRevenuePaidEvent;
  SdkEvent<std::string, MediationReward, MediationAdInfo> OnAdReceivedRewardEvent;
};

struct MediationCallbacks {
  SdkEvent<MediationSdkConfiguration> OnSdkInitializedEvent;
  MediationAdEvents Interstitial;
  MediationAdEvents Rewarded;
  MediationAdEvents AppOpen;
  MediationAdEvents Banner;
  MediationAdEvents MRec;
};

// The network's fixed test ad units: they always fill. The medium rectangle has none of its own; it is
// served for the banner's test unit.
namespace MediationTestUnits {
inline constexpr const char* Interstitial = "7e57ad0000000001";
inline constexpr const char* Rewarded = "7e57ad0000000002";
inline constexpr const char* Banner = "7e57ad0000000003";
inline constexpr const char* AppOpen = "7e57ad0000000004";
bool IsTestUnit(const std::string& adUnit);
}  // namespace MediationTestUnits

class MediationSimulator;

// The current World's mediation SDK, called the way the game calls the SDK's static API. Main thread
// only, except subscribing to and unsubscribing from the callbacks.
class MediationSdk {
 public:
  static MediationCallbacks& Callbacks();

  static void SetHasUserConsent(bool consent);
  static void SetSdkKey(const std::string& sdkKey);
  static void InitializeSdk();
  static bool IsInitialized();
  static void ShowMediationDebugger();

  static void LoadInterstitial(const std::string& adUnit);
  static bool IsInterstitialReady(const std::string& adUnit);
  static void ShowInterstitial(const std::string& adUnit, const std::string& placement = "");

  static void LoadRewardedAd(const std::string& adUnit);
  static bool IsRewardedAdReady(const std::string& adUnit);
  static void ShowRewardedAd(const std::string& adUnit, const std::string& placement = "");

  static void LoadAppOpenAd(const std::string& adUnit);
  static bool IsAppOpenAdReady(const std::string& adUnit);
  static void ShowAppOpenAd(const std::string& adUnit, const std::string& placement = "");

  // Creating a banner starts loading it; it appears once shown and loaded.
  static void CreateBanner(const std::string& adUnit, BannerPosition position);
  static void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                      const std::string& value);
  static void ShowBanner(const std::string& adUnit);
  static void HideBanner(const std::string& adUnit);
  static void DestroyBanner(const std::string& adUnit);

  // A medium rectangle may be loaded before it is placed; creating an existing one only moves it.
  static void LoadMRec(const std::string& adUnit);
  static void CreateMRec(const std::string& adUnit, BannerPosition position);
  static void ShowMRec(const std::string& adUnit);
  static void HideMRec(const std::string& adUnit);
  static void DestroyMRec(const std::string& adUnit);
};

// The simulated mediation network of one World.
class MediationSimulator : public WorldSystem, public Overlay {
 public:
  MediationSimulator() { World::Get().System<Overlays>().Add(*this, AdOverlayDepth::kMediationViews); }
  static MediationSimulator* Instance();  // the current World's

  MediationCallbacks callbacks;

  void SetHasUserConsent(bool consent) { consent_ = consent; }
  void SetSdkKey(const std::string& key) { sdkKey_ = key; }
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  void ShowMediationDebugger();

  // Full-screen formats: "interstitial", "rewarded", "app-open".
  void Load(const std::string& format, const std::string& adUnit);
  bool IsReady(const std::string& format, const std::string& adUnit) const;
  void Show(const std::string& format, const std::string& adUnit, const std::string& placement);

  // Views: "banner", "mrec".
  void CreateView(const std::string& format, const std::string& adUnit,
                  std::optional<BannerPosition> position);
  void SetViewExtraParameter(const std::string& format, const std::string& adUnit, const std::string& key,
                             const std::string& value);
  void SetViewVisible(const std::string& format, const std::string& adUnit, bool visible);
  void DestroyView(const std::string& format, const std::string& adUnit);

  // The player has watched the rewarded ad that is open to its end; it stays on screen until closed.
  // False when no rewarded mediation ad is open or its reward was already earned.
  bool EarnReward();

  void LateFrame() override;

  // The views on screen (visible and loaded), each at its position on a screen in canvas units.
  struct ScreenView {
    Rect rect;
    std::string format, adUnit;
  };
  std::vector<ScreenView> ViewsOnScreen(const Rect& screen) const;
  void Paint(OverlayPainter& painter, double now) override;
  // A pointer press or release: a press and release on one view is a tap on it (clicked; the
  // advertiser's page opens full screen). True when the pointer is over a view, which takes it.
  bool Pointer(bool down, Vector2 position, const Rect& screen, double now) override;

  // ---- what tests and the host read
  struct ViewState {
    BannerPosition position = BannerPosition::TopCenter;
    bool placed = false;  // created at a position (a loaded-only medium rectangle is not)
    bool visible = false;
    bool loaded = false;
    bool impressionCounted = false;
    std::map<std::string, std::string> extras;
  };
  const ViewState* View(const std::string& format, const std::string& adUnit) const;
  bool hasUserConsent() const { return consent_; }
  bool initializing() const { return initDue_.has_value(); }
  int debuggerShown() const { return debuggerShown_; }
  int loadRequests(const std::string& format, const std::string& adUnit) const;
  bool Idle() const { return dispatcher_.Idle(); }  // worker callbacks all delivered

 private:
  enum class UnitState { Empty, Loading, Ready };
  struct Unit {
    UnitState state = UnitState::Empty;
    uint64_t loadId = 0;
    int requests = 0;
  };
  struct PendingLoad {
    double due;
    std::string format, adUnit;
    uint64_t loadId;
  };
  struct Showing {
    std::string format, adUnit, placement;
    bool opened = false;
    bool rewarded = false;
  };
  using Key = std::pair<std::string, std::string>;

  MediationAdEvents& EventsFor(const std::string& format);
  MediationAdInfo Info(const std::string& format, const std::string& adUnit,
                       const std::string& placement) const;
  void StartLoad(const std::string& format, const std::string& adUnit);
  void CompleteLoad(const PendingLoad& load);
  void CompleteInit();
  void Finish(AdOutcome outcome);
  void Open();
  void FailShow(const std::string& format, const std::string& adUnit, const std::string& placement, int code,
                const std::string& message);
  void MaybeDisplayView(const std::string& format, const std::string& adUnit);  // shown and loaded: on screen
  template <class... Args>
  void Raise(const SdkEvent<Args...>& event, Args... args) {
    RaiseSdkEvent(dispatcher_, AdNetworkSimSettings::Mediation().callbackThread, false, event,
                  std::move(args)...);
  }

  std::string sdkKey_;
  bool consent_ = false;
  bool initialized_ = false;
  std::optional<double> initDue_;
  int debuggerShown_ = 0;
  uint64_t nextLoadId_ = 1;
  std::map<Key, Unit> units_;
  std::vector<PendingLoad> pending_;
  std::map<Key, ViewState> views_;
  std::optional<Showing> showing_;
  std::optional<Key> pressedView_;
  AdCallbackDispatcher dispatcher_;  // last: its worker stops before the rest goes
};

}  // namespace freeride
