// What the AdMob format controllers share: the guarded hand-over of a paid event to the AdMob manager,
// the AdShown flag of the mediation manager that every full-screen close sets, and the handlers of their
// ads' events.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

void ReportAdValueError(const std::string& message);

// Runs `body` inside one guarded block: an error raised in it is logged as "AdValueError: " plus its
// message and sent as a design error event of severity Debug; it never escapes.
template <class F>
void GuardAdValue(F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    ReportAdValueError(e.what());
  } catch (...) {
    ReportAdValueError("unknown error");
  }
}

// Hands a paid value for `adUnit` to the AdMob manager's revenue report; throws when the manager is
// absent (inside GuardAdValue that is reported, not fatal).
void SendAdmobRevenue(const admob::AdValue& adValue, const std::string& adUnit);

// A full-screen ad closed: the next app-open opportunity is consumed instead of shown.
void MarkAdShown();
// True (and the flag cleared) when a full-screen ad has just closed.
bool ConsumeAdShown();

// Destroys a controller's banner view (standard or medium rectangle), if it has one.
void DestroyBannerView(std::shared_ptr<admob::BannerView>& view);

// What one controller puts into the shared handlers of its ad's events.
template <class C>
struct AdEventWiring {
  const char* name;               // begins every line: "Interstitial ad", "Banner view"
  std::string C::*adUnit;         // reported with each paid value
  void (C::*reload)() = nullptr;  // full-screen ads: loads a fresh ad after a close or a failure to show
  bool C::*loadedFlag = nullptr;  // banner views: set once an ad has loaded
  bool C::*openedFlag = nullptr;  // banner views: set when the view opens full-screen content
};

// Subscribes a controller's handlers, in the SDK's order, on a newly loaded full-screen ad (interstitial,
// rewarded video, rewarded interstitial) or on a banner view at each of its loads. A handler holds the
// controller by handle and does nothing once the controller is gone.
// - A banner view's load: the response logged, then `loadedFlag` set; a failed load logged as an error.
// - Paid: logged, then reported for the controller's ad unit, in one guarded block.
// - Impression and click: logged. Opened: `openedFlag` set, then logged.
// - Closed: a full-screen ad sets AdShown, logs and reloads; a banner view only logs.
// - A full-screen ad that fails to show: logged as an error, then reloaded.
template <class C, class Ad>
void SubscribeAdEvents(const std::shared_ptr<Ad>& ad, Ref<C> self, AdEventWiring<C> w) {
  constexpr bool kFullScreen = std::is_base_of_v<admob::FullScreenAd, Ad>;
  if constexpr (!kFullScreen) {
    ad->OnBannerAdLoaded += [self, w, view = std::weak_ptr<Ad>(ad)] {
      C* me = self.get();
      if (!me) return;
      auto v = view.lock();
      Log::Info("{} loaded an ad with response : {}", w.name, v ? v->GetResponseInfo().ToString() : "");
      if (w.loadedFlag) me->*w.loadedFlag = true;
    };
    ad->OnBannerAdLoadFailed += [self, w](const admob::LoadAdError& error) {
      if (self) Log::Error("{} failed to load an ad with error : {}", w.name, error.ToString());
    };
  }
  ad->OnAdPaid += [self, w](const admob::AdValue& adValue) {
    C* me = self.get();
    if (!me) return;
    GuardAdValue([&] {
      Log::Info("{} paid {} {}.", w.name, adValue.Value, adValue.CurrencyCode);
      SendAdmobRevenue(adValue, me->*w.adUnit);
    });
  };
  ad->OnAdImpressionRecorded += [self, w] {
    if (self) Log::Info("{} recorded an impression.", w.name);
  };
  ad->OnAdClicked += [self, w] {
    if (self) Log::Info("{} was clicked.", w.name);
  };
  ad->OnAdFullScreenContentOpened += [self, w] {
    C* me = self.get();
    if (!me) return;
    if (w.openedFlag) me->*w.openedFlag = true;
    Log::Info("{} full screen content opened.", w.name);
  };
  ad->OnAdFullScreenContentClosed += [self, w] {
    C* me = self.get();
    if (!me) return;
    if constexpr (kFullScreen) MarkAdShown();
    Log::Info("{} full screen content closed.", w.name);
    if constexpr (kFullScreen) (me->*w.reload)();
  };
  if constexpr (kFullScreen) {
    ad->OnAdFullScreenContentFailed += [self, w](const admob::AdError& error) {
      C* me = self.get();
      if (!me) return;
      Log::Error("{} failed to open full screen content with error : {}", w.name, error.ToString());
      (me->*w.reload)();
    };
  }
}

}  // namespace freeride
