/*
 * Keeps one AdMob app-open ad in a load, show, reload cycle. A successful load stores the ad and
 * attaches its event handlers, and the closed and failed-to-show events start the next load. A
 * failed load is only logged, so the next attempt has to come from a caller. Callbacks hold a Ref
 * to the controller and do nothing once it no longer resolves.
 */
#include "ads/admob/app_open_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "ads/zell_ads_manager.h"
#include "platform/engine/log.h"
#include "services/remote_config_manager.h"

namespace freeride {

void AppOpenController::Describe(TypeTable<AppOpenController>& t) {
  t.Field("AppOpenId", &AppOpenController::AppOpenId);
  t.Op("LoadAppOpenAd", &AppOpenController::LoadAppOpenAd)
      .Op("ShowAppOpenAd", &AppOpenController::ShowAppOpenAd);
}

void AppOpenController::LoadAppOpenAd() {
  // The old ad goes before the request is sent, so appOpenAd is null until a load succeeds and
  // stays null if it fails.
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd = nullptr;
  }
  Log::Info("Loading the app open ad.");
  admob::AdRequest adRequest;
  admob::AppOpenAd::Load(
      AppOpenId, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::AppOpenAd> ad, std::optional<admob::LoadAdError> error) {
        // The answer comes later, when the component may already be gone.
        auto* me = self.get();
        if (!me) return;
        // A missing ad counts as a failure even without an error object, hence the empty text as
        // fallback.
        if (!ad || error) {
          Log::Error("app open ad failed to load an ad with error : {}", error ? error->ToString() : "");
          return;
        }
        Log::Info("App open ad loaded with response : {}", ad->GetResponseInfo().ToString());
        me->appOpenAd = ad;
        me->AppOpenLoaded = true;
        me->RegisterAppOpenEventHandlers(ad);
      });
}

void AppOpenController::ShowAppOpenAd() {
  // Right after another full-screen ad the opportunity is used up instead.
  if (ConsumeAdShown()) return;
  // Holding an ad is not enough, because the SDK can refuse one that was already used.
  if (appOpenAd && appOpenAd->CanShowAd()) {
    Log::Info("Showing app open ad.");
    appOpenAd->Show();
  }
}

void AppOpenController::RegisterAppOpenEventHandlers(const std::shared_ptr<admob::AppOpenAd>& ad) {
  // Handlers belong to this ad object, so each newly loaded ad needs its own registration.
  Ref<AppOpenController> self(this);
  ad->OnAdPaid += [self](const admob::AdValue& adValue) {
    auto* me = self.get();
    if (!me) return;
    GuardAdValue([&] {
      Log::Info("App open ad paid {0} {1}.", adValue.Value, adValue.CurrencyCode);
      // Without the AdMob manager there is nobody to report to.
      if (auto* manager = AdmobManagerWrapper::Instance())
        manager->SendAppsflyerRevenueEvent(&adValue, me->AppOpenId);
    });
  };
  ad->OnAdImpressionRecorded += [self] {
    if (self) Log::Info("App open ad recorded an impression.");
  };
  ad->OnAdClicked += [self] {
    if (self) Log::Info("App open ad was clicked.");
  };
  ad->OnAdFullScreenContentOpened += [self] {
    if (self) Log::Info("App open ad full screen content opened.");
  };
  ad->OnAdFullScreenContentClosed += [self] {
    auto* me = self.get();
    if (!me) return;
    Log::Info("App open ad full screen content closed.");
    MarkAdShown();
    me->LoadAppOpenAd();
  };
  ad->OnAdFullScreenContentFailed += [self](const admob::AdError& error) {
    auto* me = self.get();
    if (!me) return;
    Log::Error("App open ad failed to open full screen content with error : {}", error.ToString());
    // Unlike a close, a failed showing does not call MarkAdShown, since the player saw no ad.
    me->LoadAppOpenAd();
  };
}

Routine AppOpenController::ShowAppOpenWhenItIsLoaded() {
  // An ad that loaded earlier ends the wait at once; if no load succeeds, the routine keeps
  // waiting.
  auto loaded = Wait::Until([this] { return AppOpenLoaded; });
  co_await loaded;
  auto* store = RemoteConfigManager::Instance();
  // On the first launch firstTime reads 0, so no ad is asked for and 1 is stored below; the next
  // launch reads 1 and goes on to the remote switch.
  if (Prefs::GetInt("firstTime", 0) == 1 && store &&
      store->GetRemoteConfigBoolValue(AD_Placeholders::UseAdmobAppOpen))
    Zell_AdsManager::ShowAppOpen(AD_Placeholders::CanShowAppOpenOnStart);
  Prefs::SetInt("firstTime", 1);
  Prefs::Save();
}

}  // namespace freeride
