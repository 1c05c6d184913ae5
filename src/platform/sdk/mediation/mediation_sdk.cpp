/*
 * Simulates an ad mediation network behind a static API that forwards each call to the current
 * World's simulator. Requests only set a due time; LateFrame completes them on a later pass and
 * raises the loaded or failed event. Full-screen ads go from Load to Show and then through
 * AdDisplay, whose callbacks lead to EarnReward and Finish. Banners and medium rectangles share
 * the same load path but are drawn as overlay views. Units and views are kept in two maps under
 * the same key of format and ad unit, and state is updated before events are raised, because a
 * callback may run at once and call back in.
 */
#include "platform/sdk/mediation/mediation_sdk.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"

namespace freeride {

namespace {
constexpr const char* kNetwork = "mediation";
constexpr const char* kNetworkName = "SimNetwork";

// Emit("banner", "paid") gives the trail line "ad mediation banner paid". The ad unit is not
// passed in, which keeps it out of the trail.
void Emit(const std::string& format, const char* event) {
  Trail::Emit(fmt::format("ad {} {} {}", kNetwork, format, event));
}

bool Online() {
  return Device::Reachability() != NetworkReachability::NotReachable;
}

// Load and Show return silently for a format not listed here, "rewarded-interstitial" included,
// although the revenue table has a price for it.
bool IsFullScreen(const std::string& format) {
  return format == "interstitial" || format == "rewarded" || format == "app-open";
}

bool IsView(const std::string& format) {
  return format == "banner" || format == "mrec";
}

const char* InfoFormat(const std::string& format) {
  if (format == "interstitial") return "INTER";
  if (format == "rewarded") return "REWARDED";
  if (format == "app-open") return "APPOPEN";
  if (format == "banner") return "BANNER";
  return "MREC";
}
}  // namespace

// The match is on the identifier alone, so a test unit fills for whichever format it is loaded as.
bool MediationTestUnits::IsTestUnit(const std::string& adUnit) {
  return adUnit == Interstitial || adUnit == Rewarded || adUnit == Banner || adUnit == AppOpen;
}

// ---- the static API

MediationSimulator* MediationSimulator::Instance() {
  return &World::Get().System<MediationSimulator>();
}
// The lists belong to the current World's simulator, so a subscription made in one World does not
// carry over to another.
MediationCallbacks& MediationSdk::Callbacks() {
  return MediationSimulator::Instance()->callbacks;
}
void MediationSdk::SetHasUserConsent(bool consent) {
  MediationSimulator::Instance()->SetHasUserConsent(consent);
}
void MediationSdk::SetSdkKey(const std::string& sdkKey) {
  MediationSimulator::Instance()->SetSdkKey(sdkKey);
}
void MediationSdk::InitializeSdk() {
  MediationSimulator::Instance()->InitializeSdk();
}
bool MediationSdk::IsInitialized() {
  return MediationSimulator::Instance()->IsInitialized();
}
void MediationSdk::ShowMediationDebugger() {
  MediationSimulator::Instance()->ShowMediationDebugger();
}
void MediationSdk::LoadInterstitial(const std::string& adUnit) {
  MediationSimulator::Instance()->Load("interstitial", adUnit);
}
bool MediationSdk::IsInterstitialReady(const std::string& adUnit) {
  return MediationSimulator::Instance()->IsReady("interstitial", adUnit);
}
void MediationSdk::ShowInterstitial(const std::string& adUnit, const std::string& placement) {
  MediationSimulator::Instance()->Show("interstitial", adUnit, placement);
}
void MediationSdk::LoadRewardedAd(const std::string& adUnit) {
  MediationSimulator::Instance()->Load("rewarded", adUnit);
}
bool MediationSdk::IsRewardedAdReady(const std::string& adUnit) {
  return MediationSimulator::Instance()->IsReady("rewarded", adUnit);
}
void MediationSdk::ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
  MediationSimulator::Instance()->Show("rewarded", adUnit, placement);
}
void MediationSdk::LoadAppOpenAd(const std::string& adUnit) {
  MediationSimulator::Instance()->Load("app-open", adUnit);
}
bool MediationSdk::IsAppOpenAdReady(const std::string& adUnit) {
  return MediationSimulator::Instance()->IsReady("app-open", adUnit);
}
void MediationSdk::ShowAppOpenAd(const std::string& adUnit, const std::string& placement) {
  MediationSimulator::Instance()->Show("app-open", adUnit, placement);
}
void MediationSdk::CreateBanner(const std::string& adUnit, BannerPosition position) {
  MediationSimulator::Instance()->CreateView("banner", adUnit, position);
}
void MediationSdk::SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                           const std::string& value) {
  MediationSimulator::Instance()->SetViewExtraParameter("banner", adUnit, key, value);
}
void MediationSdk::ShowBanner(const std::string& adUnit) {
  MediationSimulator::Instance()->SetViewVisible("banner", adUnit, true);
}
void MediationSdk::HideBanner(const std::string& adUnit) {
  MediationSimulator::Instance()->SetViewVisible("banner", adUnit, false);
}
void MediationSdk::DestroyBanner(const std::string& adUnit) {
  MediationSimulator::Instance()->DestroyView("banner", adUnit);
}
// No position is given, so the view is created and starts loading while its placed flag stays
// false until CreateMRec.
void MediationSdk::LoadMRec(const std::string& adUnit) {
  MediationSimulator::Instance()->CreateView("mrec", adUnit, std::nullopt);
}
void MediationSdk::CreateMRec(const std::string& adUnit, BannerPosition position) {
  MediationSimulator::Instance()->CreateView("mrec", adUnit, position);
}
void MediationSdk::ShowMRec(const std::string& adUnit) {
  MediationSimulator::Instance()->SetViewVisible("mrec", adUnit, true);
}
void MediationSdk::HideMRec(const std::string& adUnit) {
  MediationSimulator::Instance()->SetViewVisible("mrec", adUnit, false);
}
void MediationSdk::DestroyMRec(const std::string& adUnit) {
  MediationSimulator::Instance()->DestroyView("mrec", adUnit);
}

// ---- the simulator

MediationAdEvents& MediationSimulator::EventsFor(const std::string& format) {
  if (format == "interstitial") return callbacks.Interstitial;
  if (format == "rewarded") return callbacks.Rewarded;
  if (format == "app-open") return callbacks.AppOpen;
  if (format == "banner") return callbacks.Banner;
  return callbacks.MRec;
}

// Revenue is looked up afresh on each call. If the setting changes between load and display, the
// loaded and paid events carry different amounts.
MediationAdInfo MediationSimulator::Info(const std::string& format, const std::string& adUnit,
                                         const std::string& placement) const {
  MediationAdInfo info;
  info.AdUnitIdentifier = adUnit;
  info.AdFormat = InfoFormat(format);
  info.NetworkName = kNetworkName;
  info.NetworkPlacement = "sim-" + format;
  info.Placement = placement;
  info.RevenuePrecision = "exact";
  info.Revenue = AdNetworkSimSettings::Mediation().Revenue(format);
  return info;
}

void MediationSimulator::InitializeSdk() {
  if (initialized_) {
    // Already up: the SDK reports again, as it does for every later initialise call.
    Raise(callbacks.OnSdkInitializedEvent, MediationSdkConfiguration{});
    return;
  }
  if (initDue_) return;  // one attempt at a time; the report serves every caller
  // With a realtime of 10.0 and a latency of 0.5 the report is due at 10.5. A negative latency
  // counts as zero, and even then the result waits for LateFrame.
  initDue_ = World::Get().time().realtime + std::max(0.0, AdNetworkSimSettings::Mediation().initLatency);
}

void MediationSimulator::CompleteInit() {
  // Cleared before the checks, so an attempt that fails below leaves InitializeSdk free to start
  // another. A failed attempt is only logged; no event is raised for it.
  initDue_.reset();
  if (sdkKey_.empty()) {
    Log::Error("Mediation SDK: no SDK key was set; the SDK is not initialised");
    return;
  }
  if (!Online()) {
    Log::Warning("Mediation SDK: no network; the SDK is not initialised");
    return;
  }
  initialized_ = true;
  Raise(callbacks.OnSdkInitializedEvent, MediationSdkConfiguration{});
}

void MediationSimulator::ShowMediationDebugger() {
  ++debuggerShown_;
  Log::Info("Mediation SDK: mediation debugger shown");
}

void MediationSimulator::Load(const std::string& format, const std::string& adUnit) {
  if (!IsFullScreen(format)) return;
  // The first request for a unit inserts it here in the Empty state.
  auto& unit = units_[{format, adUnit}];
  if (unit.state != UnitState::Empty) return;  // loading or ready: nothing new to fetch
  StartLoad(format, adUnit);
}

// Does not check the unit's state itself: Load and CreateView call it only for an Empty unit,
// which keeps a second request from overtaking one in flight.
void MediationSimulator::StartLoad(const std::string& format, const std::string& adUnit) {
  auto& unit = units_[{format, adUnit}];
  unit.state = UnitState::Loading;
  // The number goes into both the unit and its pending entry and is not used again, so
  // CompleteLoad can tell the latest request from an older one for the same key.
  unit.loadId = nextLoadId_++;
  unit.requests++;
  Emit(format, "load");
  // The due time is fixed now; a later change of loadLatency affects new requests only.
  pending_.push_back(
      PendingLoad{World::Get().time().realtime + std::max(0.0, AdNetworkSimSettings::Mediation().loadLatency),
                  format, adUnit, unit.loadId});
}

bool MediationSimulator::IsReady(const std::string& format, const std::string& adUnit) const {
  auto it = units_.find({format, adUnit});
  return initialized_ && it != units_.end() && it->second.state == UnitState::Ready;
}

int MediationSimulator::loadRequests(const std::string& format, const std::string& adUnit) const {
  auto it = units_.find({format, adUnit});
  return it == units_.end() ? 0 : it->second.requests;
}

void MediationSimulator::CompleteLoad(const PendingLoad& load) {
  auto it = units_.find({load.format, load.adUnit});
  // If a banner is created with load 1 and created again with load 2, the entry for load 1 no
  // longer matches the unit and is dropped, and only load 2 reports.
  if (it == units_.end() || it->second.loadId != load.loadId || it->second.state != UnitState::Loading)
    return;  // superseded (the view was destroyed or created again)
  Unit& unit = it->second;
  std::optional<MediationErrorInfo> error;
  // The first failing check decides the error code, so an empty ad unit gives -5603 even when
  // offline. Initialisation and network are judged now, at completion, not when the load was
  // requested.
  if (load.adUnit.empty()) {
    error = MediationErrorInfo{-5603, "Invalid ad unit identifier"};
  } else if (!initialized_) {
    error = MediationErrorInfo{-5601, "The SDK is not initialized"};
  } else if (!Online()) {
    error = MediationErrorInfo{-1009, "No network connection"};
  } else if (!MediationTestUnits::IsTestUnit(load.adUnit) && !AdFill::Get(kNetwork, load.format)) {
    error = MediationErrorInfo{204, "No Fill"};
  }
  auto& events = EventsFor(load.format);
  if (error) {
    // Back to Empty before the event: a callback on the main thread may ask for the ad again at
    // once, and Load would ignore it while the unit still counted as loading.
    unit.state = UnitState::Empty;
    Emit(load.format, "load-failed");
    Raise(events.OnAdLoadFailedEvent, load.adUnit, *error);
    return;
  }
  unit.state = UnitState::Ready;
  if (IsView(load.format)) {
    auto& view = views_[{load.format, load.adUnit}];
    view.loaded = true;
    // Each completed load may be paid for once, so a fresh load opens the way for another revenue
    // event.
    view.impressionCounted = false;
  }
  Emit(load.format, "loaded");
  Raise(events.OnAdLoadedEvent, load.adUnit, Info(load.format, load.adUnit, ""));
  // Comes after the loaded event, whose callback may have hidden or destroyed the view;
  // MaybeDisplayView therefore looks the view up again.
  if (IsView(load.format)) MaybeDisplayView(load.format, load.adUnit);
}

void MediationSimulator::Show(const std::string& format, const std::string& adUnit,
                              const std::string& placement) {
  if (!IsFullScreen(format)) return;
  // Each refusal raises the display-failed event with its own code and leaves the unit as it was,
  // so a ready ad refused because another one is open can still be shown later.
  if (!initialized_) return FailShow(format, adUnit, placement, -5601, "The SDK is not initialized");
  if (!IsReady(format, adUnit)) return FailShow(format, adUnit, placement, -24, "The ad is not ready");
  if (AdDisplay::Instance()->IsOpen())
    return FailShow(format, adUnit, placement, -23, "Another full-screen ad is showing");
  units_[{format, adUnit}].state = UnitState::Empty;  // an ad is shown once
  // Filled in before the display opens, because Finish and EarnReward do nothing without it.
  showing_ = Showing{format, adUnit, placement};
  Emit(format, "show");
  AdDisplay::Instance()->Open(
      kNetwork, format, [this](AdOutcome outcome) { Finish(outcome); }, [this] { EarnReward(); });
}

void MediationSimulator::FailShow(const std::string& format, const std::string& adUnit,
                                  const std::string& placement, int code, const std::string& message) {
  Emit(format, "fail");
  Raise(EventsFor(format).OnAdDisplayFailedEvent, adUnit, MediationErrorInfo{code, message},
        Info(format, adUnit, placement));
}

// Reports the ad as displayed and paid, once per showing. Show does not call it: EarnReward and
// Finish do, so both events come with the first of those two.
void MediationSimulator::Open() {
  if (!showing_ || showing_->opened) return;
  showing_->opened = true;
  auto info = Info(showing_->format, showing_->adUnit, showing_->placement);
  auto& events = EventsFor(showing_->format);
  Emit(showing_->format, "open");
  Raise(events.OnAdDisplayedEvent, showing_->adUnit, info);
  Emit(showing_->format, "paid");
  Raise(events.OnAdRevenuePaidEvent, showing_->adUnit, info);
}

// Called when the display signals the reward and again from Finish for a watched ad. The rewarded
// flag makes the second call return false, so one showing pays out one reward.
bool MediationSimulator::EarnReward() {
  if (!showing_ || showing_->format != "rewarded" || showing_->rewarded) return false;
  // Makes sure the displayed and paid events come before the reward event.
  Open();
  showing_->rewarded = true;
  Emit("rewarded", "reward");
  Raise(callbacks.Rewarded.OnAdReceivedRewardEvent, showing_->adUnit, MediationReward{"coins", 1},
        Info("rewarded", showing_->adUnit, showing_->placement));
  return true;
}

void MediationSimulator::Finish(AdOutcome outcome) {
  if (!showing_) return;
  // Only a failure before the ad was reported open takes this path. A failure after that falls
  // through and is reported as closed, without a reward from here.
  if (outcome == AdOutcome::Failed && !showing_->opened) {
    // It never appeared, so the ad is still there to be shown.
    Showing s = *showing_;
    showing_.reset();
    // Undoes the Empty that Show set, so IsReady is true again without a new load. A load started
    // in the meantime is dropped by CompleteLoad, which expects the unit to be Loading.
    units_[{s.format, s.adUnit}].state = UnitState::Ready;
    FailShow(s.format, s.adUnit, s.placement, -4205, "The ad failed to display");
    return;
  }
  // An ad closed before it earned anything has not been reported open yet, so this puts displayed
  // and paid ahead of hidden.
  Open();
  if (outcome == AdOutcome::Watched && showing_->format == "rewarded") EarnReward();
  // Copied and cleared before the event goes out, so that a hidden callback which shows the next
  // ad does not have its new record wiped afterwards.
  Showing s = *showing_;
  showing_.reset();
  Emit(s.format, "closed");
  Raise(EventsFor(s.format).OnAdHiddenEvent, s.adUnit, Info(s.format, s.adUnit, s.placement));
}

// ---- banner and medium-rectangle views

void MediationSimulator::CreateView(const std::string& format, const std::string& adUnit,
                                    std::optional<BannerPosition> position) {
  if (!IsView(format)) return;
  // An existing view is left untouched, and `created` tells the two cases apart.
  auto [it, created] = views_.try_emplace({format, adUnit});
  ViewState& view = it->second;
  if (position) {
    view.position = *position;
    view.placed = true;
  }
  if (format == "banner" && !created) {
    // A banner created again replaces the old one and loads afresh.
    bool visible = view.visible;
    view = ViewState{};
    // Relies on a position being present, which CreateBanner always passes. Visibility is carried
    // over, while extras and the loaded and impression flags start again from their defaults.
    view.position = *position;
    view.placed = true;
    view.visible = visible;
    // Forces the load below to start under a new number, even if the old one was still under way
    // or already done.
    units_[{format, adUnit}].state = UnitState::Empty;
  }
  // A medium rectangle that is loading or ready is not fetched again; one whose load failed is
  // Empty, so creating or loading it again retries.
  if (units_[{format, adUnit}].state == UnitState::Empty) StartLoad(format, adUnit);
}

void MediationSimulator::SetViewExtraParameter(const std::string& format, const std::string& adUnit,
                                               const std::string& key, const std::string& value) {
  auto it = views_.find({format, adUnit});
  if (it == views_.end()) {
    Log::Warning("Mediation SDK: extra parameter for a {} that was not created", format);
    return;
  }
  it->second.extras[key] = value;
}

void MediationSimulator::SetViewVisible(const std::string& format, const std::string& adUnit, bool visible) {
  auto it = views_.find({format, adUnit});
  if (it == views_.end()) {
    Log::Warning("Mediation SDK: {} {} before it was created", visible ? "show" : "hide", format);
    return;
  }
  ViewState& view = it->second;
  if (view.visible == visible) return;
  view.visible = visible;
  if (!visible) {
    // A view that has not loaded was not on screen, so there is no hide to record.
    if (view.loaded) Emit(format, "hide");
    return;
  }
  MaybeDisplayView(format, adUnit);
}

// Called both when a view becomes visible and when its load completes; whichever comes second gets
// past the check. Showing, hiding and showing a loaded banner again records "show" twice but
// "paid" once.
void MediationSimulator::MaybeDisplayView(const std::string& format, const std::string& adUnit) {
  auto it = views_.find({format, adUnit});
  if (it == views_.end()) return;
  ViewState& view = it->second;
  if (!view.visible || !view.loaded) return;
  Emit(format, "show");
  if (view.impressionCounted) return;
  view.impressionCounted = true;
  Emit(format, "paid");
  Raise(EventsFor(format).OnAdRevenuePaidEvent, adUnit, Info(format, adUnit, ""));
}

std::vector<MediationSimulator::ScreenView> MediationSimulator::ViewsOnScreen(const Rect& screen) const {
  std::vector<ScreenView> out;
  for (auto& [key, view] : views_) {
    if (!view.visible || !view.loaded) continue;
    // Anchors run from 0 to 1 on each axis, with y 0 at the bottom and 1 at the top, so
    // BottomRight is {1, 0}.
    Vector2 anchor{0.5f, 1};
    switch (view.position) {
      case BannerPosition::TopLeft:
        anchor = {0, 1};
        break;
      case BannerPosition::TopCenter:
        anchor = {0.5f, 1};
        break;
      case BannerPosition::TopRight:
        anchor = {1, 1};
        break;
      case BannerPosition::Centered:
        anchor = {0.5f, 0.5f};
        break;
      case BannerPosition::CenterLeft:
        anchor = {0, 0.5f};
        break;
      case BannerPosition::CenterRight:
        anchor = {1, 0.5f};
        break;
      case BannerPosition::BottomLeft:
        anchor = {0, 0};
        break;
      case BannerPosition::BottomCenter:
        anchor = {0.5f, 0};
        break;
      case BannerPosition::BottomRight:
        anchor = {1, 0};
        break;
    }
    // Rectangles are worked out on each call and not stored, so a moved view is drawn and hit at
    // its new place straight away.
    Vector2 size = key.first == "mrec" ? Vector2{300, 250} : Vector2{320, 50};
    out.push_back({AdViewRect(screen, size, anchor), key.first, key.second});
  }
  return out;
}

void MediationSimulator::Paint(OverlayPainter& painter, double /*now*/) {
  for (auto& v : ViewsOnScreen(painter.safeArea())) PaintAdView(painter, v.rect, kNetwork, v.format);
}

bool MediationSimulator::Pointer(bool down, Vector2 position, const Rect& screen, double /*now*/) {
  auto views = ViewsOnScreen(screen);
  auto hit = std::find_if(views.begin(), views.end(),
                          [&](const ScreenView& v) { return v.rect.Contains(position); });
  std::optional<Key> at;
  if (hit != views.end()) at = Key{hit->format, hit->adUnit};
  if (down) {
    // A press outside the views stores nothing, so a release that later lands on a view is not
    // taken as a tap. Each release also clears the stored press, whether or not it matched.
    pressedView_ = at;
  } else if (auto pressed = std::exchange(pressedView_, std::nullopt); pressed && pressed == at) {
    // A tap on the view: the network counts the click and opens the advertiser's page over the game.
    Raise(EventsFor(at->first).OnAdClickedEvent, at->second, Info(at->first, at->second, ""));
    // No outcome callback is passed, so closing the page does not reach Finish.
    AdDisplay::Instance()->Open(kNetwork, "landing-page", nullptr);
  }
  return at.has_value();
}

void MediationSimulator::DestroyView(const std::string& format, const std::string& adUnit) {
  auto it = views_.find({format, adUnit});
  if (it == views_.end()) return;
  // Recorded before the erase, which ends the view that `it` refers to.
  if (it->second.visible && it->second.loaded) Emit(format, "hide");
  views_.erase(it);
  // A load still under way finds no unit when it comes due and is dropped. The request count goes
  // too, so loadRequests starts again from 0.
  units_.erase({format, adUnit});
}

// Null when the view does not exist. The pointer goes stale once the view is destroyed, so it
// should not be kept.
const MediationSimulator::ViewState* MediationSimulator::View(const std::string& format,
                                                              const std::string& adUnit) const {
  auto it = views_.find({format, adUnit});
  return it == views_.end() ? nullptr : &it->second;
}

void MediationSimulator::LateFrame() {
  double now = World::Get().time().realtime;
  // Initialisation goes first: if it and a load were both requested at 10.0 with a latency of 0.5,
  // the load finds the SDK ready. The 1e-9 absorbs floating-point rounding when the clock lands on
  // the due time.
  if (initDue_ && now + 1e-9 >= *initDue_) CompleteInit();
  // Due loads are moved out of pending_ before any completes, because a callback may request
  // another load and so grow pending_. That new load waits for a later pass.
  std::vector<PendingLoad> due;
  std::erase_if(pending_, [&](const PendingLoad& p) {
    if (now + 1e-9 < p.due) return false;
    due.push_back(p);
    return true;
  });
  // The latency may change between requests: one made at 1.0 with latency 2 is due at 3.0, after
  // one made at 1.5 with latency 0.5. Equal due times keep the order of the requests.
  std::stable_sort(due.begin(), due.end(),
                   [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
  for (auto& load : due) CompleteLoad(load);
}

}  // namespace freeride
