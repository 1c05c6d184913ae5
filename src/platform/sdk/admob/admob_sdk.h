// The AdMob SDK as the game calls it: initialisation and the request configuration; interstitial,
// rewarded, rewarded-interstitial and app-open ads loaded with a request and a completion, each with its
// lifecycle events (paid, impression, click, full-screen content opened, closed, failed); banner views
// with size and position; the ad-value and reward records. Behind it, the simulator of the current World
// (admob_simulator.h).
//
// Ads are shared objects: a load completes with the ad (or an error); the holder shows it once and
// destroys it when done. Events of a destroyed ad are never raised.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/type_table.h"
#include "platform/sdk/mediation/ad_sdk_support.h"

namespace freeride::admob {

// A paid event's value: micro-units of the currency (1,000,000 per unit).
struct AdValue {
  enum class PrecisionType { Unknown, Estimated, PublisherProvided, Precise };
  // The record's type name, as revenue reports name it.
  static constexpr const char* TypeName = "freeride.admob.AdValue";

  PrecisionType Precision = PrecisionType::Unknown;
  int64_t Value = 0;
  std::string CurrencyCode;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

struct AdError {
  int Code = 0;
  std::string Domain = "com.google.android.gms.ads";
  std::string Message;
  const std::string& GetMessage() const { return Message; }
  std::string ToString() const;
};

struct LoadAdError : AdError {};

struct ResponseInfo {
  std::string ResponseId;
  std::string MediationAdapterClassName;
  std::string ToString() const;
};

// Targeting of one request: keywords and extra parameters.
struct AdRequest {
  std::vector<std::string> Keywords;
  std::map<std::string, std::string> Extras;
};

struct RequestConfiguration {
  std::vector<std::string> TestDeviceIds;
};

struct InitializationStatus {
  std::map<std::string, bool> AdapterReady;
};

struct AdSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kBannerSize{320, 50};
inline constexpr AdSize kMediumRectangleSize{300, 250};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The network's published sample ad unit for rewarded interstitials; the network's sample units (this
// publisher) always fill.
inline constexpr const char* kSampleRewardedInterstitialUnit = "ca-app-pub-3940256099942544/5354046379";
bool IsSampleAdUnit(const std::string& adUnit);

class MobileAds {
 public:
  // `onComplete` runs once, after the SDK's start-up.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();
  // On: events that the SDK raises on its own thread are handed to the main thread's queue first.
  static void SetRaiseAdEventsOnMainThread(bool on);
};

class AdmobSimulator;

// What the four full-screen kinds share.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;

  SdkEvent<AdValue> OnAdPaid;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<> OnAdClicked;
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<AdError> OnAdFullScreenContentFailed;

  // Loaded, not shown yet, not destroyed.
  bool CanShowAd() const { return loaded_ && !shown_ && !destroyed_; }
  // Releases the ad: no event of it is raised any more.
  void Destroy();
  ResponseInfo GetResponseInfo() const { return response_; }

  const std::string& format() const { return format_; }
  const std::string& adUnitId() const { return adUnit_; }
  const AdRequest& request() const { return request_; }
  bool destroyed() const { return destroyed_; }

 protected:
  FullScreenAd(std::string format, std::string adUnit, AdRequest request)
      : format_(std::move(format)), adUnit_(std::move(adUnit)), request_(std::move(request)) {}
  void ShowAd(std::function<void(const Reward&)> onReward);

 private:
  friend class AdmobSimulator;
  std::string format_, adUnit_;
  AdRequest request_;
  ResponseInfo response_;
  bool loaded_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)>;

class InterstitialAd : public FullScreenAd {
 public:
  InterstitialAd(std::string adUnit, AdRequest request)
      : FullScreenAd("interstitial", std::move(adUnit), std::move(request)) {}
  static void Load(const std::string& adUnitId, const AdRequest& request,
                   AdLoadCallback<InterstitialAd> callback);
  void Show() { ShowAd(nullptr); }
};

class RewardedAd : public FullScreenAd {
 public:
  RewardedAd(std::string adUnit, AdRequest request)
      : FullScreenAd("rewarded", std::move(adUnit), std::move(request)) {}
  static void Load(const std::string& adUnitId, const AdRequest& request,
                   AdLoadCallback<RewardedAd> callback);
  // `onReward` runs at most once, when the user has earned the reward.
  void Show(std::function<void(const Reward&)> onReward) { ShowAd(std::move(onReward)); }
};

class RewardedInterstitialAd : public FullScreenAd {
 public:
  RewardedInterstitialAd(std::string adUnit, AdRequest request)
      : FullScreenAd("rewarded-interstitial", std::move(adUnit), std::move(request)) {}
  static void Load(const std::string& adUnitId, const AdRequest& request,
                   AdLoadCallback<RewardedInterstitialAd> callback);
  void Show(std::function<void(const Reward&)> onReward) { ShowAd(std::move(onReward)); }
};

class AppOpenAd : public FullScreenAd {
 public:
  AppOpenAd(std::string adUnit, AdRequest request)
      : FullScreenAd("app-open", std::move(adUnit), std::move(request)) {}
  static void Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<AppOpenAd> callback);
  void Show() { ShowAd(nullptr); }
};

// A banner or medium-rectangle view (by its size). Hold it in a std::shared_ptr. It is visible from its
// creation: a loaded ad appears without a separate show call.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position)
      : adUnit_(std::move(adUnitId)), size_(size), position_(position) {}

  SdkEvent<> OnBannerAdLoaded;
  SdkEvent<LoadAdError> OnBannerAdLoadFailed;
  SdkEvent<AdValue> OnAdPaid;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<> OnAdClicked;
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  ResponseInfo GetResponseInfo() const { return response_; }

  const std::string& adUnitId() const { return adUnit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  const char* format() const { return size_ == kMediumRectangleSize ? "mrec" : "banner"; }
  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class AdmobSimulator;
  std::string adUnit_;
  AdSize size_;
  AdPosition position_;
  ResponseInfo response_;
  bool visible_ = true;
  bool loaded_ = false;
  bool destroyed_ = false;
  bool impressionCounted_ = false;
  uint64_t loadId_ = 0;
};

}  // namespace freeride::admob
