// Asks the player to rate the game: some time into play, while online and not yet sent to the store
// review, it pauses the game and shows five stars. Four or five go to the store's in-app review; one to
// three thank the player and ask again later.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdk/review/review_service.h"

namespace freeride {

class RateUsManager : public Component {
 public:
  static RateUsManager* Instance();  // the current World's one, or null

  std::vector<Ref<GameObject>> starsObjects;
  Ref<GameObject> thankYouScreen;
  Ref<GameObject> localReviewPanel;
  std::unique_ptr<ReviewManager> _reviewManager;
  std::shared_ptr<PlayReviewInfo> _playReviewInfo;
  std::vector<PersistentCall> OnFailedAction;  // authored, may be empty; run every time the panel closes
  int timeToShow = 120;
  bool thank = false;

  static bool RateUsShown();
  static void SetRateUsShown(bool shown);

  void OnStarClick(int index);
  void NoThanks() { DisableSelf(); }
  void TimeScale() { Time::SetTimeScale(1); }
  void ShowLocalRateUsScreen();
  void DisableSelf();

  static void Describe(TypeTable<RateUsManager>& t);

 protected:
  void Start() override { Arm(); }

 private:
  void Arm();
  Routine InvokeUnscaled(std::string methodName, float delay);
  Routine RequestReviews();
  Routine ShowThankYouPanel();
};

}  // namespace freeride
