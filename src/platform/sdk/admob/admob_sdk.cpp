/*
 * Forwards the ad SDK's calls to the AdmobSimulator instance, which does the loading, showing and
 * banner handling. Full-screen ads are created in shared pointers by LoadAd, reach the caller
 * through the load callback, and are shown through the same simulator. Banner views are made by
 * their owner and pass themselves to the simulator. What stays here is the lifetime side: a
 * `destroyed_` flag and the clearing of event handlers.
 */
#include "platform/sdk/admob/admob_sdk.h"

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "platform/sdk/admob/admob_simulator.h"

namespace freeride::admob {

std::string AdError::ToString() const {
  return fmt::format("Code: {}, Message: {}, Domain: {}", Code, Message, Domain);
}

std::string ResponseInfo::ToString() const {
  return fmt::format("{{ ResponseId: {}, MediationAdapterClassName: {} }}", ResponseId,
                     MediationAdapterClassName);
}

// rfind with position 0 can match only at the start, so this is a prefix test that does not search
// the rest of the string.
bool IsSampleAdUnit(const std::string& adUnit) {
  return adUnit.rfind("ca-app-pub-3940256099942544/", 0) == 0;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  AdmobSimulator::Instance()->Initialize(std::move(onComplete));
}
void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  AdmobSimulator::Instance()->SetRequestConfiguration(configuration);
}
RequestConfiguration MobileAds::GetRequestConfiguration() {
  return AdmobSimulator::Instance()->requestConfiguration();
}
void MobileAds::SetRaiseAdEventsOnMainThread(bool on) {
  AdmobSimulator::Instance()->SetRaiseAdEventsOnMainThread(on);
}

// A second call does nothing. Clearing the events drops the subscribed handlers, so an ad object
// that others still hold no longer calls them.
void FullScreenAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
  OnAdFullScreenContentFailed.Clear();
}

void FullScreenAd::ShowAd(std::function<void(const Reward&)> onReward) {
  // shared_from_this needs the ad to be owned by a shared pointer already, which LoadAd sees to,
  // and the simulator receives a share of that ownership.
  AdmobSimulator::Instance()->Show(shared_from_this(), std::move(onReward));
}

namespace {
// Shared by the four full-screen formats. The completion lambda captures `ad`, so the object lives
// at least as long as that lambda does. The caller gets either the ad with no error, or null with
// the error.
template <class Ad>
void LoadAd(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<Ad> callback) {
  auto ad = std::make_shared<Ad>(adUnitId, request);
  AdmobSimulator::Instance()->Load(ad,
                                   [ad, callback = std::move(callback)](std::optional<LoadAdError> error) {
                                     // Calling an empty std::function would throw, so loading
                                     // without a callback is allowed and simply reports nothing.
                                     if (!callback) return;
                                     if (error) {
                                       callback(nullptr, std::move(error));
                                     } else {
                                       callback(ad, std::nullopt);
                                     }
                                   });
}
}  // namespace

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                          AdLoadCallback<InterstitialAd> callback) {
  LoadAd<InterstitialAd>(adUnitId, request, std::move(callback));
}
void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request,
                      AdLoadCallback<RewardedAd> callback) {
  LoadAd<RewardedAd>(adUnitId, request, std::move(callback));
}
void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                                  AdLoadCallback<RewardedInterstitialAd> callback) {
  LoadAd<RewardedInterstitialAd>(adUnitId, request, std::move(callback));
}
void AppOpenAd::Load(const std::string& adUnitId, const AdRequest& request,
                     AdLoadCallback<AppOpenAd> callback) {
  LoadAd<AppOpenAd>(adUnitId, request, std::move(callback));
}

// The simulator is given a shared pointer to the view. A view on the stack or in a unique pointer
// has none to lock, so it logs an error and loads nothing.
void BannerView::LoadAd(const AdRequest&) {
  auto self = weak_from_this().lock();
  if (!self) {
    Log::Error("AdMob SDK: a banner view must be held in a shared pointer to load");
    return;
  }
  AdmobSimulator::Instance()->LoadView(self);
}

void BannerView::Show() {
  AdmobSimulator::Instance()->SetViewVisible(*this, true);
}

void BannerView::Hide() {
  AdmobSimulator::Instance()->SetViewVisible(*this, false);
}

void BannerView::Destroy() {
  if (destroyed_) return;
  // The simulator is reached only while a World is current, so a view can outlive its World and
  // still be destroyed. The simulator is told first, while the handlers are still subscribed and
  // `destroyed_` is still false.
  if (World::Current()) AdmobSimulator::Instance()->DestroyView(*this);
  destroyed_ = true;
  OnBannerAdLoaded.Clear();
  OnBannerAdLoadFailed.Clear();
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
}

}  // namespace freeride::admob
