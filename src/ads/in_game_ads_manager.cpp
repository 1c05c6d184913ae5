/*
 * Brings up gameplay interstitials in two ways, each with its own clock kept in the World. Update
 * advances the clocks while the network is up and HideAllAds is off. ShowTimeBaseAd starts a break
 * once the ad clock reaches AdTime; TimedInterstitial, called at natural breaks, measures the
 * other clock against GamesAdTimer. Starting a break zeroes both clocks, so the in-game
 * interstitial then has to wait its full timer again.
 */
#include "ads/in_game_ads_manager.h"

#include "audio/sound_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "services/remote_config_manager.h"

namespace freeride {

InGameAdsManager* InGameAdsManager::Instance() {
  return InstanceOf<InGameAdsManager>();
}
namespace {
struct ReportedAdTimeSlot {
  std::optional<int> value;
};
}  // namespace

std::optional<int>& InGameAdsManager::ReportedAdTime() {
  return World::Get().Local<ReportedAdTimeSlot>().value;
}

void InGameAdsManager::Describe(TypeTable<InGameAdsManager>& t) {
  t.Field("adBreakPanel", &InGameAdsManager::adBreakPanel)
      .Field("adBreakChime", &InGameAdsManager::adBreakChime);
}

void InGameAdsManager::OnEnable() {
  ClaimInstanceOrDestroy(this, KeepAcrossLoads::No);
}

void InGameAdsManager::Start() {
  IsFirstSession = Prefs::GetInt(FirstSession, 1) == 1;
}

void InGameAdsManager::Update() {
  auto* store = RemoteConfigManager::Instance();
  if (!store) return;  // nothing is known about the switches yet
  if (!Zell_AdsManager::IsInternetAvailable() || store->GetRemoteConfigBoolValue(AD_Placeholders::HideAllAds))
    return;
  Zell_AdsManager::GamesAdLapsedTime() += Time::deltaTime();
  ShowTimeBaseAd();
}

void InGameAdsManager::ShowTimeBaseAd() {
  if (IsFirstSession) {
    IsFirstSession = false;
    Prefs::SetInt(FirstSession, 0);
    Prefs::Save();
    return;
  }
  // Counts even while a break is running or TimeBaseAd is off, so turning the switch on later can
  // start a break at once.
  Zell_AdsManager::AdLapsedTime() += Time::deltaTime();
  auto* store = RemoteConfigManager::Instance();
  if (!store) return;
  // One break at a time: a short interval must not stack breaks on a break still showing its overlay.
  if (adBreakRunning_ || !store->GetRemoteConfigBoolValue(AD_Placeholders::TimeBaseAd)) return;
  const int adTime = store->GetRemoteConfigIntegerValue(AD_Placeholders::AdTime);
  if (adTime <= 0) {
    // An interval of zero or less would start a break on every frame: no breaks until a positive one.
    if (ReportedAdTime() != adTime) {
      // Kept per value: 0 is logged once however many frames see it and a later -5 is logged anew,
      // but 0, then 30, then 0 again logs only once.
      ReportedAdTime() = adTime;
      Log::Error("InGameAdsManager: AdTime is {} s; timed ad breaks are off until it is positive", adTime);
    }
    return;
  }
  if (Zell_AdsManager::AdLapsedTime() >= static_cast<float>(adTime)) {
    // Restarted as the break begins: with AdTime at 60 the next one is due 60 counted seconds from
    // here, not from the end of the overlay.
    Zell_AdsManager::AdLapsedTime() = 0;
    Zell_AdsManager::GamesAdLapsedTime() = 0;
    StartRoutine(AdBreak());
  }
}

Routine InGameAdsManager::AdBreak() {
  // Cleared however the routine ends, also when it is stopped during its wait.
  struct Running {
    // Held as a Ref because the component may be gone when the routine is torn down; the flag is
    // then left alone.
    Ref<InGameAdsManager> manager;
    ~Running() {
      if (auto* m = manager.get()) m->adBreakRunning_ = false;
    }
  } running{Ref<InGameAdsManager>(this)};
  adBreakRunning_ = true;
  if (auto* p = adBreakPanel.get()) p->SetActive(true);
  if (auto* sound = SoundManager::Instance(); sound && adBreakChime) sound->PlaySfx(adBreakChime);
  co_await Wait::Seconds(1.5);
  if (auto* p = adBreakPanel.get()) p->SetActive(false);
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::TimeBaseAd, false, "time_base_ad");
}

void InGameAdsManager::TimedInterstitial(const std::string& status) {
  auto* store = RemoteConfigManager::Instance();
  if (!store) return;
  float timer = static_cast<float>(store->GetRemoteConfigIntegerValue(AD_Placeholders::GamesAdTimer));
  if (Zell_AdsManager::GamesAdLapsedTime() >= timer &&
      store->GetRemoteConfigBoolValue(AD_Placeholders::InGameAd)) {
    // Restarts on the request, not on a shown ad, so a refused request also costs a full interval.
    Zell_AdsManager::GamesAdLapsedTime() = 0;
    Zell_AdsManager::ShowInterstitial(AD_Placeholders::InGameAd, false, status);
  }
}

}  // namespace freeride
