// What the ad SDK simulators share: the phone's screen while a full-screen ad covers it, and the
// outside world's ad fill per network and format.
//
// Showing a full-screen ad puts the game in the background (pause notification, no frame ticks) until the
// player watches it to the end, closes it, or it fails to show; then the game comes back to the
// foreground (un-pause notification), as on a phone.
//
// On a screen the open ad draws itself over everything: a "Test ad" label, the network's name, a
// countdown on the real-time clock and a close button, which shows when the countdown ends for the
// rewarded formats (a little earlier for interstitials, at once for app-open ads). A rewarded ad earns
// its reward when its countdown ends; closed earlier it earns nothing. The countdown runs only while the
// ad is drawn: painting it notes that it was drawn, and the frame after a drawn one looks whether its
// countdown has ended (so drawing changes nothing else); a session without a screen finishes ads by the
// host's `ad watch|close|fail`. A tapped banner's landing page (format "landing-page") covers the screen
// the same way, closable at once.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/overlay_painter.h"

namespace freeride {

enum class AdOutcome { Watched, Closed, Failed };

// Where the ad SDKs' views lie among a World's overlays: each network's banners, then a full-screen ad
// over everything.
namespace AdOverlayDepth {
inline constexpr int kMediationViews = 0;
inline constexpr int kAdmobViews = 1;
inline constexpr int kFullScreen = 2;
}  // namespace AdOverlayDepth

class AdDisplay : public WorldSystem, public Overlay {
 public:
  static AdDisplay* Instance() { return &World::Get().System<AdDisplay>(); }
  AdDisplay() { World::Get().System<Overlays>().Add(*this, AdOverlayDepth::kFullScreen); }

  // Covers the screen with an ad. `finish` runs once, on the main thread, with the outcome, while the game
  // is still in the background; the game returns to the foreground right after. False (nothing happens)
  // when another ad already covers the screen.
  // `countdownDone` runs when the countdown on screen ends (the simulators earn a rewarded ad's reward).
  bool Open(std::string network, std::string format, std::function<void(AdOutcome)> finish,
            std::function<void()> countdownDone = nullptr);
  bool IsOpen() const { return open_; }
  const std::string& network() const { return network_; }
  const std::string& format() const { return format_; }
  // The player's answer (the host's `ad watch|close|fail`). False when no ad is open.
  bool Finish(AdOutcome outcome);

  // ---- on screen; `now` is the World's real-time clock
  struct Countdown {
    double seconds;     // how long the ad plays
    double closeAfter;  // when its close button shows
  };
  static Countdown CountdownFor(const std::string& format);
  // The open ad over the whole screen; notes that it was drawn.
  void Paint(OverlayPainter& painter, double now) override;
  bool CoversScreen() const override { return open_; }
  // Where the close button lies in a safe area (canvas units, see OverlayPainter::safeArea).
  static Rect CloseButtonRect(const Rect& safeArea);
  bool CloseButtonShown(double now) const;
  // What the open ad says under its format and the whole seconds its ring counts down until its close
  // button shows; while the ring shows, the text names the same number.
  std::string StatusText(double now) const;
  int RingSeconds(double now) const;
  // A pointer on the open ad: a press and a release on its shown close button close it (as watched
  // when the countdown had ended). False when no ad is open.
  bool Pointer(bool down, Vector2 position, const Rect& screen, double now) override;
  // The phone's back key while the ad covers the screen: it closes the ad once its close button shows
  // (as watched when the countdown had ended) and else does nothing. False when no ad is open.
  bool Back(double now);
  // After a frame in which the open ad was drawn: its countdown ends when its time has come.
  void FrameEnded() override;

 private:
  // Ends the countdown when its time has come (once per ad).
  void Tick(double now);
  void Close(double now);  // the player closed it: watched when the countdown had ended

  bool open_ = false;
  std::string network_, format_;
  std::function<void(AdOutcome)> finish_;
  std::function<void()> countdownDone_;
  double openedAt_ = 0;
  bool countdownEnded_ = false;
  bool closePressed_ = false;
  bool drawn_ = false;  // painted since the last frame ended
};

// The place of a banner view on a screen: `anchor` is its corner or edge in fractions of the free space
// (0, 0 bottom left; 0.5, 1 top centre).
Rect AdViewRect(const Rect& screen, Vector2 size, Vector2 anchor);
// A banner or medium-rectangle view as the simulated networks fill it.
void PaintAdView(OverlayPainter& painter, const Rect& r, const std::string& network,
                 const std::string& format);
// How a network's name reads on its ads.
std::string AdNetworkTitle(const std::string& network);

// Whether each network fills each format. The outside world's, so it survives a restart; everything
// fills until told otherwise. Formats: interstitial, rewarded, rewarded-interstitial, app-open, banner, mrec.
class AdFill {
 public:
  static bool Get(const std::string& network, const std::string& format);
  static void Set(const std::string& network, const std::string& format, bool fills);
  static void Restore();  // everything fills (a new session of the host, tests)
  static bool KnownFormat(const std::string& format);
};

}  // namespace freeride
