// A full-screen ad on screen: its countdown, its close button, and what the player earns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"
#include "platform/render/ui_draw_list.h"
#include "platform/render/ui_geometry.h"
#include "platform/sdk/admob/admob_simulator.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/mediation/mediation_sdk.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace freeride {
namespace {

constexpr const char* kUnit = "0123456789abcdef";

class AdOverlayTest : public ::testing::Test {
 protected:
  AdOverlayTest() {
    Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
    MediationSdk::SetSdkKey("key-for-tests");
    MediationSdk::InitializeSdk();
    world.StepSeconds(0.6);
  }
  ~AdOverlayTest() override {
    Device::Reset();
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
  }
  void Show(const std::string& format) {
    if (format == "rewarded") {
      MediationSdk::LoadRewardedAd(kUnit);
      world.StepSeconds(0.6);
      MediationSdk::ShowRewardedAd(kUnit);
    } else {
      MediationSdk::LoadInterstitial(kUnit);
      world.StepSeconds(0.6);
      MediationSdk::ShowInterstitial(kUnit);
    }
    ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  }
  // Draws the current frame (in the window: after every step).
  UiDrawList Draw() {
    UiDrawList dl;
    BuildUiDrawList(&world, mapping, world.time().realtime, dl);
    return dl;
  }
  // Frames as the window plays them: a step, then drawing.
  void DrawnFrames(double seconds) {
    for (long long i = 0, n = static_cast<long long>(seconds * 60 + 0.5); i < n; ++i) {
      world.Step();
      Draw();
    }
  }
  // A tap at the close button's place, whether or not it shows yet.
  void TapClose() {
    Vector2 c = AdDisplay::CloseButtonRect(mapping.Window()).center();
    Vector2 w = mapping.CanvasToWindow(c);
    UiPointer(world, mapping, UiPointerEvent::Down, w.x, mapping.windowHeight - w.y, kMousePointerId);
    UiPointer(world, mapping, UiPointerEvent::Up, w.x, mapping.windowHeight - w.y, kMousePointerId);
  }
  // A game button over the whole window, counting its clicks.
  void ButtonOverTheWindow(int& clicks) {
    auto* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->SetStretch(true);
    auto* under = world.CreateObject("Under", canvas->transform());
    under->AddComponent<RectTransform>()->SetRect(mapping.Window());
    under->AddComponent<Image>();
    under->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  }
  int Count(const std::string& line) {
    return static_cast<int>(std::count(trail.lines().begin(), trail.lines().end(), line));
  }

  World world;
  TrailCapture trail;
  LogCapture log;
  CanvasMapping mapping = CanvasMapping::Fit(1000, 800);
};

TEST_F(AdOverlayTest, ARewardedAdEarnsWhenItsCountdownEndsAndClosesOnlyThen) {
  Show("rewarded");
  double length = AdDisplay::CountdownFor("rewarded").seconds;
  DrawnFrames(length - 1);  // in the background: only the clocks move
  TapClose();               // no close button yet
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(Count("ad mediation rewarded reward"), 0);

  DrawnFrames(1);
  EXPECT_EQ(Count("ad mediation rewarded reward"), 1);  // earned at the end, the ad still on screen
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  DrawnFrames(1);
  TapClose();
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_FALSE(world.background());
  EXPECT_EQ(Count("ad mediation rewarded reward"), 1);
  EXPECT_EQ(Count("ad mediation rewarded closed"), 1);
}

TEST_F(AdOverlayTest, ARewardedAdClosedBeforeItsEndEarnsNothingEvenIfTheClockHasRunOn) {
  Show("rewarded");
  DrawnFrames(2);
  AdDisplay::Instance()->Finish(AdOutcome::Closed);  // the host's `ad close`
  DrawnFrames(AdDisplay::CountdownFor("rewarded").seconds);
  EXPECT_EQ(Count("ad mediation rewarded reward"), 0);
  EXPECT_EQ(Count("ad mediation rewarded closed"), 1);
}

TEST_F(AdOverlayTest, TheCountdownEndsOnlyInAFrameAfterTheAdWasDrawnAndDrawingChangesNothing) {
  Show("rewarded");
  double length = AdDisplay::CountdownFor("rewarded").seconds;
  world.StepSeconds(length + 1);  // past its end, never drawn (no screen)
  EXPECT_EQ(Count("ad mediation rewarded reward"), 0);
  Draw();
  Draw();
  EXPECT_EQ(Count("ad mediation rewarded reward"), 0);  // drawing alone earns nothing
  world.Step();
  EXPECT_EQ(Count("ad mediation rewarded reward"), 1);  // the frame after it was drawn
  world.StepSeconds(1);
  EXPECT_EQ(Count("ad mediation rewarded reward"), 1);
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
}

TEST_F(AdOverlayTest, AnInterstitialCanBeClosedBeforeItsCountdownEndsAndTakesEveryPointerWhileOpen) {
  // A button under the close button's place: while the ad covers the screen it gets nothing.
  int clicks = 0;
  ButtonOverTheWindow(clicks);

  Show("interstitial");
  AdDisplay::Countdown cd = AdDisplay::CountdownFor("interstitial");
  ASSERT_LT(cd.closeAfter, cd.seconds);
  world.StepSeconds(cd.closeAfter / 2);
  TapClose();
  EXPECT_TRUE(AdDisplay::Instance()->IsOpen());
  world.StepSeconds(cd.closeAfter / 2);
  TapClose();
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Count("ad mediation interstitial closed"), 1);
}

// The labels an overlay paints, in order.
struct LabelRecorder : OverlayPainter {
  std::vector<std::string> labels;
  Rect screen() const override { return {0, 0, 1920, 1080}; }
  Rect safeArea() const override { return screen(); }
  void Box(const Rect&, Color, float) override {}
  void Disc(Vector2, float, Color) override {}
  void Label(const Rect&, std::string_view text, float, Color, TextAnchor, bool) override {
    labels.emplace_back(text);
  }
};

TEST_F(AdOverlayTest, TheTextAndTheRingNameTheSameSecondsWhileTheAdCannotBeClosed) {
  for (const char* format : {"interstitial", "rewarded"}) {
    Show(format);
    AdDisplay::Countdown cd = AdDisplay::CountdownFor(format);
    for (double t = 0; t < cd.closeAfter; t += 0.25) {
      LabelRecorder rec;
      AdDisplay::Instance()->Paint(rec, world.time().realtime);
      int ring = AdDisplay::Instance()->RingSeconds(world.time().realtime);
      EXPECT_EQ(ring, static_cast<int>(std::ceil(cd.closeAfter - t - 1e-6))) << format << " at " << t;
      // Every number on screen is the ring's.
      for (const std::string& l : rec.labels) {
        for (size_t i = 0; i < l.size(); ++i) {
          bool starts = std::isdigit(static_cast<unsigned char>(l[i])) &&
                        (i == 0 || !std::isdigit(static_cast<unsigned char>(l[i - 1])));
          if (!starts) continue;
          EXPECT_EQ(std::stoi(l.substr(i)), ring) << format << " at " << t << ": '" << l << "'";
        }
      }
      world.StepSeconds(0.25);
    }
    AdDisplay::Instance()->Finish(AdOutcome::Closed);
    world.StepSeconds(1);
  }
}

TEST_F(AdOverlayTest, WhatThePointerHoveredOrHeldBeforeAnAdIsLetGoWhenTheAdCloses) {
  int clicks = 0;
  ButtonOverTheWindow(clicks);
  auto at = [&](UiPointerEvent kind, Vector2 canvasPoint) {
    Vector2 w = mapping.CanvasToWindow(canvasPoint);
    UiPointer(world, mapping, kind, w.x, mapping.windowHeight - w.y, kMousePointerId);
  };
  auto& events = world.System<EventSystem>();
  at(UiPointerEvent::Move, {960, 540});
  ASSERT_EQ(events.HoveredClickTargets().size(), 1u);
  at(UiPointerEvent::Down, {960, 540});  // held while the ad opens
  Show("interstitial");
  at(UiPointerEvent::Move, {1800, 1000});  // over the ad, to its close button
  at(UiPointerEvent::Up, {1800, 1000});
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_TRUE(events.HoveredClickTargets().empty());
  EXPECT_TRUE(events.PressedClickTargets().empty());
  EXPECT_FALSE(events.IsPressed(kMousePointerId));
  EXPECT_EQ(clicks, 0);
  at(UiPointerEvent::Move, {960, 540});  // the next move hovers again
  EXPECT_EQ(events.HoveredClickTargets().size(), 1u);
}

TEST_F(AdOverlayTest, AFullScreenAdCoversTheWholeWindowAndBannersSitAtTheirPlaces) {
  MediationSdk::CreateBanner(kUnit, BannerPosition::BottomCenter);
  MediationSdk::ShowBanner(kUnit);
  world.StepSeconds(1);
  UiDrawList dl = Draw();
  ASSERT_FALSE(dl.vertices.empty());
  // The banner's white frame: 320 x 50 at the bottom centre, scaled with the canvas.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
  for (auto& v : dl.vertices)
    if (v.rgba == PackColor(Color::white()))
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y);
  EXPECT_NEAR(maxX - minX, 320 * mapping.scale, 0.01);
  EXPECT_NEAR((minX + maxX) / 2, 500, 0.01);
  EXPECT_NEAR(minY, 0, 0.01);

  Show("interstitial");
  dl = Draw();
  // The first thing the ad draws after the banner is its backdrop over the whole window, bars included.
  const UiVertex* first = nullptr;
  for (auto& v : dl.vertices)
    if (v.x <= 0 && v.y <= 0 && (v.rgba >> 24) == 255 && v.rgba != PackColor(Color::white()))
      first = first ? first : &v;
  ASSERT_NE(first, nullptr);
  float x1 = 0, y1 = 0;
  for (auto& v : dl.vertices)
    if (v.rgba == first->rgba) x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  EXPECT_NEAR(x1, 1000, 0.01);
  EXPECT_NEAR(y1, 800, 0.01);
}

TEST_F(AdOverlayTest, ATapOnABannerIsItsClickAndOpensTheAdvertisersPageNotTheButtonUnderIt) {
  int buttonClicks = 0, adClicks = 0;
  ButtonOverTheWindow(buttonClicks);
  int token = MediationSdk::Callbacks().Banner.OnAdClickedEvent.Subscribe(
      [&](const std::string&, const MediationAdInfo&) { ++adClicks; });
  MediationSdk::CreateBanner(kUnit, BannerPosition::BottomCenter);
  MediationSdk::ShowBanner(kUnit);
  world.StepSeconds(1);

  auto tap = [&](Vector2 canvasPoint) {
    Vector2 w = mapping.CanvasToWindow(canvasPoint);
    UiPointer(world, mapping, UiPointerEvent::Down, w.x, mapping.windowHeight - w.y, kMousePointerId);
    UiPointer(world, mapping, UiPointerEvent::Up, w.x, mapping.windowHeight - w.y, kMousePointerId);
  };
  Rect screen = mapping.Window();
  tap({screen.x + screen.width / 2, screen.y + screen.height / 2});  // beside the banner: the game's button
  EXPECT_EQ(buttonClicks, 1);
  tap({screen.x + screen.width / 2, screen.y + 25});  // on the banner
  world.StepSeconds(0.1);                             // the network's callbacks arrive
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(adClicks, 1);
  ASSERT_TRUE(AdDisplay::Instance()->IsOpen());
  EXPECT_EQ(AdDisplay::Instance()->format(), "landing-page");
  EXPECT_TRUE(world.background());
  TapClose();  // a page closes at once
  EXPECT_FALSE(AdDisplay::Instance()->IsOpen());
  EXPECT_FALSE(world.background());
  MediationSdk::Callbacks().Banner.OnAdClickedEvent.Unsubscribe(token);

  // An AdMob view: the click, then its full-screen content opens and closes with the page.
  auto view =
      std::make_shared<admob::BannerView>(kUnit, admob::kMediumRectangleSize, admob::AdPosition::BottomLeft);
  std::vector<std::string> events;
  view->OnAdClicked += [&] { events.push_back("clicked"); };
  view->OnAdFullScreenContentOpened += [&] { events.push_back("opened"); };
  view->OnAdFullScreenContentClosed += [&] { events.push_back("closed"); };
  view->LoadAd(admob::AdRequest{});
  world.StepSeconds(1);
  tap({screen.x + 150, screen.y + 125});
  world.StepSeconds(0.1);
  EXPECT_EQ(AdDisplay::Instance()->format(), "landing-page");
  TapClose();
  world.StepSeconds(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"clicked", "opened", "closed"}));
  EXPECT_EQ(buttonClicks, 1);
}

}  // namespace
}  // namespace freeride
