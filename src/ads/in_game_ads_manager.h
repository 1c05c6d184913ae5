// The play-time-limited interstitials and the timed ad break of the gameplay scene. Both timers live in
// Zell_AdsManager and count scaled frame time while the game is online and ads are not masked.
// Layer: game code, a gameplay component above Zell_AdsManager: it decides when an ad is due and asks
// through the facade; it talks to no SDK.
#pragma once

#include <optional>
#include <string>

#include "ads/zell_ads_manager.h"
#include "platform/audio/audio_clip.h"

namespace freeride {

class InGameAdsManager : public Component {
 public:
  static InGameAdsManager* Instance();  // the current World's one, or null
  static constexpr const char* FirstSession = "IsFirstSession";

  bool IsFirstSession = true;
  Ref<GameObject> adBreakPanel;
  Ref<AudioClip> adBreakChime;  // heard as the ad-break overlay comes up, as an effect

  // What screens call at natural breaks; the World's ad gate decides (the live gate runs
  // TimedInterstitial, a declining one nothing).
  static void ShowInGameInterstitial(const std::string& status) {
    AdPlacementGate::Instance()->ShowInGameInterstitial(status);
  }
  // When `GamesAdTimer` seconds of play have passed and `InGameAd` is on: restart that timer, then ask
  // for the interstitial (whose own gates may still refuse).
  static void TimedInterstitial(const std::string& status);

  static void Describe(TypeTable<InGameAdsManager>& t);
  // Forgets which bad AdTime was reported (a fresh process reports it again).

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void ShowTimeBaseAd();
  Routine AdBreak();

  bool adBreakRunning_ = false;
  static std::optional<int>& ReportedAdTime();  // the last non-positive AdTime reported
};

}  // namespace freeride
