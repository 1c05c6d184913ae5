/*
 * Simulates an ad network inside the frame loop. Requests join a queue with a due time, and
 * LateFrame settles them once the world's clock gets there; network state and fill count at that
 * moment, not at the request. One full-screen ad at a time sits in showing_, where callbacks from
 * AdDisplay move it through opening, reward and closing. Banner views are held weakly, so the game
 * owns them; their state decides what Paint draws and what Pointer can hit. Events leave through
 * one dispatcher, on the thread the settings choose.
 */
#include "platform/sdk/admob/admob_simulator.h"

#include <algorithm>
#include <cmath>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"

namespace freeride::admob {

namespace {
constexpr const char* kNetwork = "admob";

void Emit(const std::string& format, const char* event) {
  Trail::Emit(fmt::format("ad {} {} {}", kNetwork, format, event));
}

bool Online() {
  return Device::Reachability() != NetworkReachability::NotReachable;
}

double Now() {
  return World::Get().time().realtime;
}
}  // namespace

AdmobSimulator* AdmobSimulator::Instance() {
  return &World::Get().System<AdmobSimulator>();
}

// Reads the callback thread and the main-thread switch at the moment of the call, so changing
// either affects later deliveries.
void AdmobSimulator::Deliver(std::function<void()> fn) {
  dispatcher_.Deliver(AdNetworkSimSettings::Admob().callbackThread, std::move(fn), raiseOnMainThread_);
}

void AdmobSimulator::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  initCallbacks_.push_back(std::move(onComplete));
  // A start already under way answers this caller too: with a latency of 0.5 s, calls at 10.0 and
  // 10.3 are both answered at 10.5.
  if (initDue_) return;
  // Once started, a later call is answered at the next frame.
  initDue_ = Now() + (initialized_ ? 0.0 : std::max(0.0, AdNetworkSimSettings::Admob().initLatency));
}

// Runs when a load falls due. The first cause that applies wins: a missing ID hides a network
// error, which hides a missing fill. Sample units skip the fill check alone, so they still fail
// offline.
std::optional<LoadAdError> AdmobSimulator::LoadError(const std::string& format,
                                                     const std::string& adUnit) const {
  LoadAdError error;
  if (adUnit.empty()) {
    error.Code = 1;
    error.Message = "Invalid request: the ad unit ID is missing.";
  } else if (!Online()) {
    error.Code = 2;
    error.Message = "Network error.";
  } else if (!IsSampleAdUnit(adUnit) && !AdFill::Get(kNetwork, format)) {
    error.Code = 3;
    error.Message = "No fill.";
  } else {
    return std::nullopt;
  }
  return error;
}

ResponseInfo AdmobSimulator::NextResponse() {
  // Zero-padded to six digits, starting at sim-000001. Failed loads take no number.
  return ResponseInfo{fmt::format("sim-{:06}", nextResponse_++), "SimulatedAdapter"};
}

AdValue AdmobSimulator::Paid(const std::string& format) const {
  AdValue value;
  value.Precision = AdValue::PrecisionType::Precise;
  // Converts currency units to micro-units: revenue of 0.0123 becomes 12,300. Rounding matters
  // because the floating-point product may land just below the whole number, and a plain cast
  // would cut off one micro-unit.
  value.Value = static_cast<int64_t>(std::llround(AdNetworkSimSettings::Admob().Revenue(format) * 1e6));
  value.CurrencyCode = "USD";
  return value;
}

// Counts the request whatever its result. The queue shares ownership of the ad, so it survives
// until the load falls due even if the caller lets go.
void AdmobSimulator::Load(std::shared_ptr<FullScreenAd> ad,
                          std::function<void(std::optional<LoadAdError>)> complete) {
  if (!ad) return;
  loadRequests_[ad->format()]++;
  lastRequest_[ad->format()] = ad->request();
  Emit(ad->format(), "load");
  std::string format = ad->format();
  pending_.push_back(PendingLoad{Now() + std::max(0.0, AdNetworkSimSettings::Admob().loadLatency),
                                 format,
                                 std::move(ad),
                                 std::move(complete),
                                 {},
                                 0});
}

void AdmobSimulator::LoadView(const std::shared_ptr<BannerView>& view) {
  if (!view || view->destroyed_) return;
  bool known = false;
  // An expired entry locks to null and cannot match, since `view` is known to be non-null here.
  for (auto& w : views_) known = known || w.lock() == view;
  if (!known) views_.push_back(view);
  std::string format = view->format();
  loadRequests_[format]++;
  // A view loads one ad at a time: a new request replaces one still on its way.
  view->loadId_++;
  Emit(format, "load");
  // The queue keeps a weak reference here, so a load on its way does not prolong the life of its
  // view.
  pending_.push_back(PendingLoad{Now() + std::max(0.0, AdNetworkSimSettings::Admob().loadLatency), format,
                                 nullptr, nullptr, view, view->loadId_});
}

void AdmobSimulator::CompleteLoad(PendingLoad& load) {
  if (load.ad) {
    auto error = LoadError(load.format, load.ad->adUnitId());
    // Destroyed while loading: the load ends without a trail line, and the completion is not run.
    if (load.ad->destroyed_) return;
    if (error) {
      Emit(load.format, "load-failed");
    } else {
      // Set before the completion is delivered, so CanShowAd() already holds when the game
      // receives the ad.
      load.ad->loaded_ = true;
      load.ad->response_ = NextResponse();
      Emit(load.format, "loaded");
    }
    // The completion moves into the closure because delivery may happen after `load`, a local of
    // LateFrame, is gone.
    Deliver([complete = std::move(load.complete), error] {
      if (complete) complete(error);
    });
    return;
  }
  auto view = load.view.lock();
  // Drops superseded requests: after two LoadAd calls the view's loadId_ is 2, so the entry
  // carrying 1 ends here and the one carrying 2 goes on.
  if (!view || view->destroyed_ || view->loadId_ != load.viewLoadId) return;
  // A failed refresh leaves loaded_ and response_ alone, so an ad loaded earlier stays on screen.
  if (auto error = LoadError(load.format, view->adUnit_)) {
    Emit(load.format, "load-failed");
    Raise(view->OnBannerAdLoadFailed, *error);
    return;
  }
  view->loaded_ = true;
  // Each loaded ad earns its own impression, so a refresh makes the view count and pay again.
  view->impressionCounted_ = false;
  view->response_ = NextResponse();
  Emit(load.format, "loaded");
  Raise(view->OnBannerAdLoaded);
  MaybeDisplay(*view);
}

// Called after a load and after the view turns visible; whichever comes second finds both
// conditions met and displays the ad. Hiding and showing the same ad again writes another "show"
// line but no second impression or payment.
void AdmobSimulator::MaybeDisplay(BannerView& view) {
  if (!view.visible_ || !view.loaded_ || view.destroyed_) return;
  std::string format = view.format();
  Emit(format, "show");
  if (view.impressionCounted_) return;
  view.impressionCounted_ = true;
  Raise(view.OnAdImpressionRecorded);
  Emit(format, "paid");
  Raise(view.OnAdPaid, Paid(format));
}

void AdmobSimulator::SetViewVisible(BannerView& view, bool visible) {
  if (view.destroyed_ || view.visible_ == visible) return;
  view.visible_ = visible;
  if (visible) {
    MaybeDisplay(view);
  } else if (view.loaded_) {
    Emit(view.format(), "hide");
  }
}

// Writes the closing "hide" line for a view on screen. It has to run before destroyed_ is set, or
// the line is left out.
void AdmobSimulator::DestroyView(BannerView& view) {
  if (view.visible_ && view.loaded_ && !view.destroyed_) Emit(view.format(), "hide");
}

void AdmobSimulator::ClickBanner(BannerView& view) {
  if (view.destroyed_ || !view.loaded_ || !view.visible_) return;
  Raise(view.OnAdClicked);
  Raise(view.OnAdFullScreenContentOpened);
}

void AdmobSimulator::CloseBannerPage(BannerView& view) {
  if (view.destroyed_) return;
  Raise(view.OnAdFullScreenContentClosed);
}

// Includes views that are hidden or still loading; a view is listed from its first load request
// on.
std::vector<std::shared_ptr<BannerView>> AdmobSimulator::LiveViews(const std::string& format) const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (auto& w : views_)
    if (auto v = w.lock(); v && !v->destroyed_ && format == v->format()) out.push_back(v);
  return out;
}

int AdmobSimulator::loadRequests(const std::string& format) const {
  auto it = loadRequests_.find(format);
  return it == loadRequests_.end() ? 0 : it->second;
}

std::optional<AdRequest> AdmobSimulator::lastRequest(const std::string& format) const {
  auto it = lastRequest_.find(format);
  if (it == lastRequest_.end()) return std::nullopt;
  return it->second;
}

// ---- full-screen showing

void AdmobSimulator::Show(const std::shared_ptr<FullScreenAd>& ad,
                          std::function<void(const Reward&)> onReward) {
  if (!ad) return;
  // Code 3 means shown before; code 1 covers an ad not loaded or already destroyed.
  if (!ad->CanShowAd()) {
    return FailShow(ad, ad->shown_ ? 3 : 1,
                    ad->shown_ ? "The ad has already been shown." : "The ad is not ready to be shown.");
  }
  // Checked before shown_ is set, so a refused ad stays available for a later attempt.
  if (AdDisplay::Instance()->IsOpen()) return FailShow(ad, 4, "Another full-screen ad is showing.");
  ad->shown_ = true;
  // Filled before the display opens, because both callbacks work on it. It also keeps the ad alive
  // while on screen.
  showing_ = Showing{ad, std::move(onReward)};
  Emit(ad->format(), "show");
  AdDisplay::Instance()->Open(
      kNetwork, ad->format(), [this](AdOutcome outcome) { Finish(outcome); }, [this] { EarnReward(); });
}

void AdmobSimulator::FailShow(const std::shared_ptr<FullScreenAd>& ad, int code, const std::string& message) {
  Emit(ad->format(), "fail");
  // A destroyed ad leaves the trail line but raises no event.
  if (ad->destroyed_) return;
  AdError error;
  error.Code = code;
  error.Message = message;
  Raise(ad->OnAdFullScreenContentFailed, error);
}

// Called from EarnReward and Finish rather than from Show, so an ad that fails to appear raises no
// opened, impression or paid event. The `opened` flag makes a second call harmless.
void AdmobSimulator::Open() {
  if (!showing_ || showing_->opened) return;
  showing_->opened = true;
  auto& ad = *showing_->ad;
  Emit(ad.format(), "open");
  if (ad.destroyed_) return;
  Raise(ad.OnAdFullScreenContentOpened);
  Raise(ad.OnAdImpressionRecorded);
  Emit(ad.format(), "paid");
  Raise(ad.OnAdPaid, Paid(ad.format()));
}

// Reached when the display's countdown ends and again from Finish; `rewarded` lets the first call
// through and turns the second away. Other formats get false and no reward.
bool AdmobSimulator::EarnReward() {
  if (!showing_ || showing_->rewarded) return false;
  const std::string& format = showing_->ad->format();
  if (format != "rewarded" && format != "rewarded-interstitial") return false;
  // Puts the opened and paid events ahead of the reward.
  Open();
  showing_->rewarded = true;
  Emit(format, "reward");
  if (auto onReward = std::move(showing_->onReward)) {
    // A moved-from std::function holds an unspecified value, so it is cleared explicitly.
    showing_->onReward = nullptr;
    Deliver([onReward = std::move(onReward)] { onReward(Reward{"coins", 10}); });
  }
  return true;
}

void AdmobSimulator::Finish(AdOutcome outcome) {
  if (!showing_) return;
  if (outcome == AdOutcome::Failed && !showing_->opened) {
    // It never appeared, so the same ad may be offered again.
    auto ad = showing_->ad;
    // Cleared before the failure is raised, so a handler that shows an ad again finds no showing
    // left over.
    showing_.reset();
    ad->shown_ = false;
    FailShow(ad, 0, "The ad failed to show full screen content.");
    return;
  }
  Open();
  // Does nothing if the countdown has already granted the reward.
  if (outcome == AdOutcome::Watched) EarnReward();
  auto ad = showing_->ad;
  showing_.reset();
  Emit(ad->format(), "closed");
  if (!ad->destroyed_) Raise(ad->OnAdFullScreenContentClosed);
}

std::vector<AdmobSimulator::ScreenView> AdmobSimulator::ViewsOnScreen(const Rect& screen) const {
  std::vector<ScreenView> out;
  for (auto& weak : views_) {
    auto view = weak.lock();
    if (!view || !view->visible_ || !view->loaded_ || view->destroyed_) continue;
    Vector2 anchor{0.5f, 1};
    // Anchors are fractions of the free space, with y pointing up: 1 is the top edge, 0 the
    // bottom.
    switch (view->position_) {
      case AdPosition::Top:
        anchor = {0.5f, 1};
        break;
      case AdPosition::Bottom:
        anchor = {0.5f, 0};
        break;
      case AdPosition::TopLeft:
        anchor = {0, 1};
        break;
      case AdPosition::TopRight:
        anchor = {1, 1};
        break;
      case AdPosition::BottomLeft:
        anchor = {0, 0};
        break;
      case AdPosition::BottomRight:
        anchor = {1, 0};
        break;
      case AdPosition::Center:
        anchor = {0.5f, 0.5f};
        break;
    }
    Vector2 size{static_cast<float>(view->size_.Width), static_cast<float>(view->size_.Height)};
    out.push_back({AdViewRect(screen, size, anchor), view});
  }
  return out;
}

void AdmobSimulator::Paint(OverlayPainter& painter, double /*now*/) {
  for (auto& v : ViewsOnScreen(painter.safeArea())) PaintAdView(painter, v.rect, kNetwork, v.view->format());
}

bool AdmobSimulator::Pointer(bool down, Vector2 position, const Rect& screen, double /*now*/) {
  std::shared_ptr<BannerView> at;
  // The loop runs on after a match, so of overlapping views the last one wins, which is the one
  // Paint draws on top. `screen` must be the safe area Paint uses, or taps miss the drawn views.
  for (auto& v : ViewsOnScreen(screen))
    if (v.rect.Contains(position)) at = v.view;
  if (down) {
    pressedView_ = at;
  } else if (auto pressed = std::exchange(pressedView_, {}).lock(); pressed && pressed == at) {
    // A tap on the view: clicked, and its landing page covers the game until the player closes it.
    ClickBanner(*at);
    // Weak, because the game may drop the view while its landing page is open.
    std::weak_ptr<BannerView> page = at;
    AdDisplay::Instance()->Open(kNetwork, "landing-page", [this, page](AdOutcome) {
      if (auto v = page.lock()) CloseBannerPage(*v);
    });
  }
  return at != nullptr;
}

void AdmobSimulator::LateFrame() {
  double now = Now();
  if (initDue_ && now + 1e-9 >= *initDue_) {
    // The due time and the list are cleared before delivery, so an Initialize call from inside a
    // callback starts a new round instead of changing the list being walked.
    initDue_.reset();
    initialized_ = true;
    for (auto& cb : std::exchange(initCallbacks_, {}))
      if (cb) Deliver([cb = std::move(cb)] { cb(InitializationStatus{{{"SimulatedAdapter", true}}}); });
  }
  std::vector<PendingLoad> due;
  std::erase_if(pending_, [&](PendingLoad& p) {
    // The small slack keeps a load from slipping a frame when rounding leaves the clock just short
    // of its due time.
    if (now + 1e-9 < p.due) return false;
    due.push_back(std::move(p));
    return true;
  });
  // Lowering the latency between requests can make a later one due first, say 5.1 against 5.2.
  // Equal times keep the order of the requests.
  std::stable_sort(due.begin(), due.end(),
                   [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
  // Runs on the separate list, since a callback along the way may request another load and append
  // to pending_.
  for (auto& load : due) CompleteLoad(load);
  std::erase_if(views_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
}

}  // namespace freeride::admob
