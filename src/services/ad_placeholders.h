// The remote configuration variables by identifier. A member's name is its key on the remote service and
// in the preference store, so the names must not change.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/engine/type_table.h"

namespace freeride {

// The numbers are written out so that a new member cannot shift the ones after it.
// RemoteConfigManager checks the authored type against the one it reads: RateUsTimer, GamesAdTimer
// and AdTime must be integers, CanShowUpdatePanel and CurrentVersion may be anything, and the
// rest, a newly added member included, count as booleans unless ExpectedType says otherwise.
enum class AD_Placeholders : int32_t {
  HideAllAds = 0,
  CanShowAppOpen = 1,
  CanShowAppOpenOnStart = 2,
  CanShowAppOpenOnResume = 3,
  CanShowBanner = 4,
  CanShowInterstitial = 5,
  CanShowRewarded = 6,
  CanShowAdaptiveBanner = 7,
  CanShowUpdatePanel = 8,
  CurrentVersion = 9,
  UseNoInternetPopup = 10,
  FlexibleNetworkCheck = 11,
  UseAdmobAppOpen = 12,
  CanShowRewardedInterstitial = 13,
  UseAdmobBanner = 14,
  UseAdmobAdaptive = 15,
  UseAdmobInterstitial = 16,
  UseAdmobRewarded = 17,
  RateUsTimer = 18,
  InGameAd = 19,
  GamesAdTimer = 20,
  TimeBaseAd = 21,
  AdTime = 22,
};

// Kept by hand beside the enum: a member left out here is skipped by the start-up check in
// CheckAuthoredList, which walks this table.
template <>
struct EnumNames<AD_Placeholders> {
  using E = AD_Placeholders;
  // Deduction turns each literal into a const char*, so the pairs share one type and the array
  // takes its length from the list.
  static constexpr std::array values = {
      std::pair{"HideAllAds", E::HideAllAds},
      std::pair{"CanShowAppOpen", E::CanShowAppOpen},
      std::pair{"CanShowAppOpenOnStart", E::CanShowAppOpenOnStart},
      std::pair{"CanShowAppOpenOnResume", E::CanShowAppOpenOnResume},
      std::pair{"CanShowBanner", E::CanShowBanner},
      std::pair{"CanShowInterstitial", E::CanShowInterstitial},
      std::pair{"CanShowRewarded", E::CanShowRewarded},
      std::pair{"CanShowAdaptiveBanner", E::CanShowAdaptiveBanner},
      std::pair{"CanShowUpdatePanel", E::CanShowUpdatePanel},
      std::pair{"CurrentVersion", E::CurrentVersion},
      std::pair{"UseNoInternetPopup", E::UseNoInternetPopup},
      std::pair{"FlexibleNetworkCheck", E::FlexibleNetworkCheck},
      std::pair{"UseAdmobAppOpen", E::UseAdmobAppOpen},
      std::pair{"CanShowRewardedInterstitial", E::CanShowRewardedInterstitial},
      std::pair{"UseAdmobBanner", E::UseAdmobBanner},
      std::pair{"UseAdmobAdaptive", E::UseAdmobAdaptive},
      std::pair{"UseAdmobInterstitial", E::UseAdmobInterstitial},
      std::pair{"UseAdmobRewarded", E::UseAdmobRewarded},
      std::pair{"RateUsTimer", E::RateUsTimer},
      std::pair{"InGameAd", E::InGameAd},
      std::pair{"GamesAdTimer", E::GamesAdTimer},
      std::pair{"TimeBaseAd", E::TimeBaseAd},
      std::pair{"AdTime", E::AdTime},
  };
};

// The member name: the remote key and the preference key of the variable.
inline const char* PlaceholderKey(AD_Placeholders p) {
  // The same text serves the service lookup and the stored preference, so a value saved under
  // "RateUsTimer" is found again by UpdateRemoteConfigVariableValues on the next start.
  return EnumName(p);
}

}  // namespace freeride
