#include "ads/in_game_ads_manager.h"

#include "audio/sound_manager.h"
#include "services/remote_config_manager.h"

namespace freeride {

Ref<InGameAdsManager> InGameAdsManager::Instance;

void InGameAdsManager::Describe(TypeTable<InGameAdsManager>& t) {
  t.Field("adBreakPanel", &InGameAdsManager::adBreakPanel)
      .Field("adBreakChime", &InGameAdsManager::adBreakChime);
}

void InGameAdsManager::OnEnable() {
  if (Instance && Instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  Instance = this;
}

void InGameAdsManager::Start() {
  IsFirstSession = Prefs::GetInt(FirstSession, 1) == 1;
}

void InGameAdsManager::Update() {
  auto* store = RemoteConfigManager::Instance.get();
  if (!store) return;  // nothing is known about the switches yet
  if (!Zell_AdsManager::IsInternetAvailable() || store->GetRemoteConfigBoolValue(AD_Placeholders::HideAllAds))
    return;
  Zell_AdsManager::GamesAdLapsedTime += Time::deltaTime();
  ShowTimeBaseAd();
}

void InGameAdsManager::ShowTimeBaseAd() {
  if (IsFirstSession) {
    IsFirstSession = false;
    Prefs::SetInt(FirstSession, 0);
    Prefs::Save();
    return;
  }
  Zell_AdsManager::AdLapsedTime += Time::deltaTime();
  auto* store = RemoteConfigManager::Instance.get();
  if (!store) return;
  float adTime = static_cast<float>(store->GetRemoteConfigIntegerValue(AD_Placeholders::AdTime));
  if (Zell_AdsManager::AdLapsedTime >= adTime &&
      store->GetRemoteConfigBoolValue(AD_Placeholders::TimeBaseAd)) {
    Zell_AdsManager::AdLapsedTime = 0;
    Zell_AdsManager::GamesAdLapsedTime = 0;
    StartRoutine(AdBreak());
  }
}

Routine InGameAdsManager::AdBreak() {
  if (auto* p = adBreakPanel.get()) p->SetActive(true);
  if (auto* sound = SoundManager::Instance.get(); sound && adBreakChime) sound->PlaySfx(adBreakChime);
  co_await Wait::Seconds(1.5);
  if (auto* p = adBreakPanel.get()) p->SetActive(false);
  Zell_AdsManager::ShowInterstitial(AD_Placeholders::TimeBaseAd, false, "time_base_ad");
}

void InGameAdsManager::TimedInterstitial(const std::string& status) {
  auto* store = RemoteConfigManager::Instance.get();
  if (!store) return;
  float timer = static_cast<float>(store->GetRemoteConfigIntegerValue(AD_Placeholders::GamesAdTimer));
  if (Zell_AdsManager::GamesAdLapsedTime >= timer &&
      store->GetRemoteConfigBoolValue(AD_Placeholders::InGameAd)) {
    Zell_AdsManager::GamesAdLapsedTime = 0;
    Zell_AdsManager::ShowInterstitial(AD_Placeholders::InGameAd, false, status);
  }
}

}  // namespace freeride
