/*
 * Runs the one full-screen ad that can cover the game, whichever network opened it. Open stores
 * the network's callbacks and puts the world in the background; painted frames, taps and the back
 * key then drive a countdown that ends in Finish, which reports the outcome. Times come from the
 * world's real-time clock, measured from openedAt_. The rest draws the small ad views and keeps
 * the table of formats that networks can fill.
 */
#include "platform/sdk/ads/ad_display.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/engine/outside_world.h"

namespace freeride {

bool AdDisplay::Open(std::string network, std::string format, std::function<void(AdOutcome)> finish,
                     std::function<void()> countdownDone) {
  // With an ad already open, nothing changes and neither callback is kept, so callers have to
  // check the result or IsOpen first.
  if (open_) return false;
  open_ = true;
  network_ = std::move(network);
  format_ = std::move(format);
  finish_ = std::move(finish);
  countdownDone_ = std::move(countdownDone);
  openedAt_ = World::Get().time().realtime;
  countdownEnded_ = false;
  closePressed_ = false;
  drawn_ = false;
  World::Get().SetScreenCovered(true);
  World::Get().SetBackground(true);
  return true;
}

bool AdDisplay::Finish(AdOutcome outcome) {
  if (!open_) return false;
  // Taken out and open_ cleared before the call, so the callback finds the display closed. The
  // world leaves the background after the callback returns.
  auto finish = std::move(finish_);
  open_ = false;
  drawn_ = false;
  World::Get().SetScreenCovered(false);
  finish_ = nullptr;
  countdownDone_ = nullptr;
  if (finish) finish(outcome);
  World::Get().SetBackground(false);
  return true;
}

// ---- on screen

namespace {
// The clocks add up frames of 1/60 s, so a countdown's end is met within a little rounding.
constexpr double kClockSlack = 1e-6;

// Whole seconds left, as a countdown shows them.
int SecondsLeft(double left) {
  // Rounds up, so 4.2 s reads as 5 and zero appears when the time is over. The slack keeps
  // 5.0000001 from reading as 6.
  return static_cast<int>(std::ceil(left - kClockSlack));
}

bool Rewarded(const std::string& format) {
  return format == "rewarded" || format == "rewarded-interstitial";
}

const char* FormatTitle(const std::string& format) {
  if (format == "rewarded") return "Rewarded video";
  if (format == "rewarded-interstitial") return "Rewarded interstitial";
  if (format == "app-open") return "App open ad";
  if (format == "landing-page") return "The advertiser's page";
  return "Interstitial";
}

constexpr Color kInk{0.1f, 0.11f, 0.14f, 1};
constexpr Color kTestBadge{1, 0.8f, 0.16f, 1};

// Each network's ads in a colour of their own, so a player (and a screenshot) tells them apart.
Color NetworkColor(const std::string& network) {
  return network == "admob" ? Color{0.16f, 0.45f, 0.9f, 1} : Color{0.5f, 0.26f, 0.78f, 1};
}
}  // namespace

std::string AdNetworkTitle(const std::string& network) {
  if (network == "admob") return "AdMob";
  if (network == "mediation") return "Mediation network";
  return network;
}

// Gives the length of the countdown and the wait for the close button. A rewarded ad has 15 s for
// both, so it cannot be closed before the reward is due; an interstitial can be closed after 3 s
// of its 5.
AdDisplay::Countdown AdDisplay::CountdownFor(const std::string& format) {
  if (Rewarded(format)) return {15, 15};
  if (format == "app-open") return {5, 0};
  if (format == "landing-page") return {0, 0};
  return {5, 3};
}

void AdDisplay::Tick(double now) {
  if (!open_ || countdownEnded_ || now + kClockSlack < openedAt_ + CountdownFor(format_).seconds) return;
  // Set before the callback, so the countdown's end is reported once per ad even if the callback
  // leads back here.
  countdownEnded_ = true;
  if (countdownDone_) countdownDone_();
}

void AdDisplay::FrameEnded() {
  // Paint sets drawn_ and this clears it, so a frame in which the ad was not painted does not end
  // the countdown.
  if (std::exchange(drawn_, false)) Tick(World::Get().time().realtime);
}

bool AdDisplay::CloseButtonShown(double now) const {
  // Uses the same slack as Tick, so a rewarded ad's button and its reward fall due at the same
  // instant.
  return open_ && now + kClockSlack >= openedAt_ + CountdownFor(format_).closeAfter;
}

// Top-right corner, with y pointing up: a 1920 x 1080 screen at the origin gives x = 1774 and y =
// 934.
Rect AdDisplay::CloseButtonRect(const Rect& screen) {
  constexpr float kSize = 110, kMargin = 36;
  return {screen.x + screen.width - kSize - kMargin, screen.y + screen.height - kSize - kMargin, kSize,
          kSize};
}

// Takes all pointer input while an ad is open, so nothing reaches the game beneath. Closing needs
// press and release both on the button, and a press made before the button appeared does not
// count.
bool AdDisplay::Pointer(bool down, Vector2 position, const Rect& screen, double now) {
  if (!open_) return false;
  bool onClose = CloseButtonShown(now) && CloseButtonRect(screen).Contains(position);
  if (down) {
    closePressed_ = onClose;
  } else if (std::exchange(closePressed_, false) && onClose) {
    Close(now);
  }
  return true;
}

bool AdDisplay::Back(double now) {
  if (!open_) return false;
  // Before the button is shown the key is swallowed without effect.
  if (CloseButtonShown(now)) Close(now);
  return true;
}

void AdDisplay::Close(double now) {
  // Catches a countdown that ran out since the last painted frame, so the reward callback still
  // comes before the finish. An interstitial closed at 4 s ends as Closed, at 5 s as Watched.
  Tick(now);
  Finish(countdownEnded_ ? AdOutcome::Watched : AdOutcome::Closed);
}

// For a rewarded ad 3.2 s in, 11.8 s remain and the text says 12. An interstitial at 1.5 s
// announces closing in 2 s; at 3.5 s it says the ad ends in 2 s.
std::string AdDisplay::StatusText(double now) const {
  if (!open_) return "";
  Countdown cd = CountdownFor(format_);
  int toEnd = SecondsLeft(std::max(0.0, openedAt_ + cd.seconds - now));
  if (Rewarded(format_)) return toEnd > 0 ? fmt::format("Reward in {} s", toEnd) : "Reward earned";
  // While the ring counts down to the close button the text names the same wait, so the two agree.
  if (!CloseButtonShown(now)) return fmt::format("You can close the ad in {} s", RingSeconds(now));
  return toEnd > 0 ? fmt::format("Ad ends in {} s", toEnd) : "";
}

int AdDisplay::RingSeconds(double now) const {
  return SecondsLeft(std::max(0.0, openedAt_ + CountdownFor(format_).closeAfter - now));
}

void AdDisplay::Paint(OverlayPainter& p, double now) {
  if (!open_) return;
  drawn_ = true;
  // The backdrop covers the whole window; what the player reads and taps keeps clear of the insets.
  p.Box(p.screen(), {0.05f, 0.06f, 0.08f, 1});
  // Pointer has to be given this same rectangle, because the close button's place is worked out
  // from it in both.
  Rect s = p.safeArea();
  // The creative: the advertiser's picture, here the network's colour with its name.
  Rect creative{s.x + s.width / 2 - 760, s.y + s.height / 2 - 330, 1520, 660};
  p.Box(creative, NetworkColor(network_), 36);
  p.Label({creative.x, creative.y + 360, creative.width, 140}, AdNetworkTitle(network_), 110, Color::white(),
          TextAnchor::MiddleCenter, true);
  p.Label({creative.x, creative.y + 250, creative.width, 90}, FormatTitle(format_), 60, {1, 1, 1, 0.85f});
  p.Label({creative.x, creative.y + 110, creative.width, 80}, StatusText(now), 52, Color::white());
  // "Test ad" in the top-left corner, as test ads carry it.
  Rect badge{s.x + 36, s.y + s.height - 36 - 80, 240, 80};
  p.Box(badge, kTestBadge, 14);
  p.Label(badge, "Test ad", 44, kInk, TextAnchor::MiddleCenter, true);
  Rect close = CloseButtonRect(s);
  Vector2 c = close.center();
  if (CloseButtonShown(now)) {
    p.Disc(c, close.width / 2, {1, 1, 1, 0.92f});
    p.Label(close, "\u2715", 60, kInk, TextAnchor::MiddleCenter, true);
    if (format_ == "app-open")
      p.Label({close.x - 520, close.y, 500, close.height}, "Continue to app", 48, Color::white(),
              TextAnchor::MiddleRight);
  } else {
    // Seconds left until it can be closed, in a ring.
    p.Disc(c, close.width / 2, {1, 1, 1, 0.35f});
    p.Disc(c, close.width / 2 - 8, {0.05f, 0.06f, 0.08f, 1});
    p.Label(close, fmt::format("{}", RingSeconds(now)), 54, Color::white(), TextAnchor::MiddleCenter, true);
  }
}

// Spreads the space left over by the anchor: 0 is left or bottom, 1 is right or top. A 300 x 250
// view on a 1920 x 1080 screen lands at (810, 415) with anchor (0.5, 0.5) and at (1620, 0) with
// (1, 0).
Rect AdViewRect(const Rect& screen, Vector2 size, Vector2 anchor) {
  return {screen.x + (screen.width - size.x) * anchor.x, screen.y + (screen.height - size.y) * anchor.y,
          size.x, size.y};
}

void PaintAdView(OverlayPainter& p, const Rect& r, const std::string& network, const std::string& format) {
  Color brand = NetworkColor(network);
  p.Box(r, Color::white());
  Rect inner{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
  // One quarter brand colour and three quarters white: a red part of 0.16 becomes 0.79.
  p.Box(inner, {brand.r * 0.25f + 0.75f, brand.g * 0.25f + 0.75f, brand.b * 0.25f + 0.75f, 1});
  Rect badge{r.x + 6, r.y + r.height - 24, 76, 18};
  p.Box(badge, kTestBadge, 4);
  p.Label(badge, "Test ad", 14, kInk, TextAnchor::MiddleCenter, true);
  if (format == "mrec") {
    p.Label({r.x, r.y + 130, r.width, 60}, AdNetworkTitle(network), 34, brand, TextAnchor::MiddleCenter,
            true);
    p.Label({r.x, r.y + 95, r.width, 36}, "300 x 250", 22, kInk);
    Rect cta{r.x + 60, r.y + 24, r.width - 120, 50};
    p.Box(cta, brand, 25);
    p.Label(cta, "Install", 26, Color::white(), TextAnchor::MiddleCenter, true);
  } else {
    // The name starts at 86, just clear of the badge that ends at 82, and stops 6 short of the
    // right edge.
    p.Label({r.x + 86, r.y, r.width - 92, r.height}, AdNetworkTitle(network), 22, brand,
            TextAnchor::MiddleLeft, true);
  }
}

namespace {
// The map's value says whether the pair fills, despite the name `off`: false means no fill. Hold
// the mutex for any access to it.
struct FillTable {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, bool> off;
};
// The calling thread's outside world's: each session's networks fill as that session says.
FillTable& Fills() {
  return OutsideWorld::Current().Get<FillTable>();
}
}  // namespace

bool AdFill::Get(const std::string& network, const std::string& format) {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  auto it = t.off.find({network, format});
  // A pair that was not set counts as filling.
  return it == t.off.end() || it->second;
}

void AdFill::Set(const std::string& network, const std::string& format, bool fills) {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  t.off[{network, format}] = fills;
}

// Dropping the entries makes all pairs fill again, through the default in Get.
void AdFill::Restore() {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  t.off.clear();
}

// Lists formats that can be loaded; "landing-page" is missing because it is opened directly,
// without a fill check.
bool AdFill::KnownFormat(const std::string& format) {
  for (const char* f : {"interstitial", "rewarded", "rewarded-interstitial", "app-open", "banner", "mrec"})
    if (format == f) return true;
  return false;
}

}  // namespace freeride
