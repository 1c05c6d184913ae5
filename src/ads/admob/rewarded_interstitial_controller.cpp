#include "ads/admob/rewarded_interstitial_controller.h"

#include "ads/admob/admob_controller_support.h"
#include "ads/admob/admob_manager_wrapper.h"
#include "platform/engine/log.h"

namespace freeride {

void RewardedInterstitialController::Describe(TypeTable<RewardedInterstitialController>& t) {
  t.Field("RewardedInitID", &RewardedInterstitialController::RewardedInitID);
  t.Op("LoadRewardedInterstitialAd", &RewardedInterstitialController::LoadRewardedInterstitialAd);
}

void RewardedInterstitialController::LoadRewardedInterstitialAd() {
  if (_rewardedInterstitialAd) {
    _rewardedInterstitialAd->Destroy();
    _rewardedInterstitialAd = nullptr;
  }
  Log::Info("Loading the rewarded interstitial ad.");
  admob::AdRequest adRequest;
  adRequest.Keywords.push_back(kRequestKeyword);
  admob::RewardedInterstitialAd::Load(
      RewardedInitID, adRequest,
      [self = Ref(this)](std::shared_ptr<admob::RewardedInterstitialAd> ad,
                         std::optional<admob::LoadAdError> error) {
        auto* me = self.get();
        if (!me) return;
        if (!ad || error) {
          Log::Error("Rewarded interstitial ad failed to load an ad with error : {}",
                     error ? error->ToString() : "");
          return;
        }
        Log::Info("Rewarded interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
        me->_rewardedInterstitialAd = ad;
        me->RegisterEventHandlers(ad);
      });
}

void RewardedInterstitialController::ShowRewardedInterstitialAd(RewardCallback rewardedFuc) {
  if (!_rewardedInterstitialAd) return;
  _rewardedInterstitialAd->Show([rewardedFuc = std::move(rewardedFuc)](const admob::Reward& reward) {
    if (rewardedFuc) rewardedFuc();
    Log::Info("Rewarded interstitial ad rewarded the user. Type: {0}, amount: {1}.", reward.Type,
              reward.Amount);
  });
}

bool RewardedInterstitialController::IsAdmobRewardedINITAdAvailable() {
  return _rewardedInterstitialAd && _rewardedInterstitialAd->CanShowAd();
}

void RewardedInterstitialController::RegisterEventHandlers(
    const std::shared_ptr<admob::RewardedInterstitialAd>& ad) {
  Ref<RewardedInterstitialController> self(this);
  ad->OnAdPaid += [self](const admob::AdValue& adValue) {
    auto* me = self.get();
    if (!me) return;
    GuardAdValue([&] {
      Log::Info("Rewarded interstitial ad paid {0} {1}.", adValue.Value, adValue.CurrencyCode);
      RequireAdmobManager().SendAppsflyerRevenueEvent(&adValue, me->RewardedInitID);
    });
  };
  ad->OnAdImpressionRecorded += [self] {
    if (self) Log::Info("Rewarded interstitial ad recorded an impression.");
  };
  ad->OnAdClicked += [self] {
    if (self) Log::Info("Rewarded interstitial ad was clicked.");
  };
  ad->OnAdFullScreenContentOpened += [self] {
    if (self) Log::Info("Rewarded interstitial ad full screen content opened.");
  };
  ad->OnAdFullScreenContentClosed += [self] {
    auto* me = self.get();
    if (!me) return;
    MarkAdShown();
    Log::Info("Rewarded interstitial ad full screen content closed.");
    me->LoadRewardedInterstitialAd();
  };
  ad->OnAdFullScreenContentFailed += [self](const admob::AdError& error) {
    auto* me = self.get();
    if (!me) return;
    Log::Error("Rewarded interstitial ad failed to open full screen content with error : {}",
               error.ToString());
    me->LoadRewardedInterstitialAd();
  };
}

}  // namespace freeride
