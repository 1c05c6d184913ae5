/*
 * Schedules, shows and closes the star panel. Arm sets a timer for ShowLocalRateUsScreen, which
 * freezes the game with a time scale of 0; OnStarClick then branches on the rating, and
 * DisableSelf closes the panel and restores the time scale, the stars and their buttons. The
 * RateUsShown preference, set once a review is requested, stops later prompts.
 */
#include "flow/rate_us_manager.h"

#include "ads/zell_ads_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/ui/button.h"
#include "services/remote_config_manager.h"

namespace freeride {

RateUsManager* RateUsManager::Instance() {
  return InstanceOf<RateUsManager>();
}

void RateUsManager::Describe(TypeTable<RateUsManager>& t) {
  t.Field("starsObjects", &RateUsManager::starsObjects)
      .Field("thankYouScreen", &RateUsManager::thankYouScreen)
      .Field("localReviewPanel", &RateUsManager::localReviewPanel)
      .Field("OnFailedAction", &RateUsManager::OnFailedAction)
      .Field("timeToShow", &RateUsManager::timeToShow)
      .Op("OnStarClick", &RateUsManager::OnStarClick)
      .Op("NoThanks", &RateUsManager::NoThanks)
      .Op("TimeScale", &RateUsManager::TimeScale)
      .Op("ShowLocalRateUsScreen", &RateUsManager::ShowLocalRateUsScreen)
      .Op("DisableSelf", &RateUsManager::DisableSelf);
}

bool RateUsManager::RateUsShown() {
  return Prefs::GetInt("RateUsShown", 0) != 0;
}
void RateUsManager::SetRateUsShown(bool shown) {
  Prefs::SetInt("RateUsShown", shown ? 1 : 0);
}

// Offline, nothing is scheduled. The remote value replaces the authored timeToShow only if a
// RemoteConfigManager exists.
void RateUsManager::Arm() {
  ClaimInstance(this);
  if (!Zell_AdsManager::IsInternetAvailable()) return;
  if (auto* store = RemoteConfigManager::Instance())
    timeToShow = store->GetRemoteConfigIntegerValue(AD_Placeholders::RateUsTimer);
  if (!RateUsShown()) Invoke("ShowLocalRateUsScreen", static_cast<float>(timeToShow));
}

// Both conditions are tested again because either may have changed while the timer ran.
void RateUsManager::ShowLocalRateUsScreen() {
  if (!Zell_AdsManager::IsInternetAvailable() || RateUsShown()) return;
  if (auto* p = localReviewPanel.get()) p->SetActive(true);
  Time::SetTimeScale(0);
}

// The index counts from 1: 3 lights stars 0 to 2, and one beyond the list stops at its end. The
// buttons, found on the stars' parents, are locked so no second rating comes in before the panel
// closes.
void RateUsManager::OnStarClick(int index) {
  for (int i = 0; i < index && i < static_cast<int>(starsObjects.size()); ++i)
    if (auto* s = starsObjects[i].get()) s->SetActive(true);
  for (auto& s : starsObjects)
    if (auto* star = s.get())
      if (auto* parent = star->transform()->parent())
        if (auto* b = parent->gameObject()->GetComponent<Button>()) b->interactable = false;
  if (index > 3) {
    StartRoutine(InvokeUnscaled("DisableSelf", 4));
    StartRoutine(RequestReviews());
  } else {
    thank = true;
    StartRoutine(InvokeUnscaled("DisableSelf", 2));
    Arm();
  }
}

// Adds up unscaled frame times, because the panel holds the time scale at 0 and a scaled wait
// would not end.
Routine RateUsManager::InvokeUnscaled(std::string methodName, float delay) {
  float elapsed = 0;
  while (elapsed < delay) {
    elapsed += Time::unscaledDeltaTime();
    co_await Wait::NextFrame();
  }
  ComponentRegistry::Call(*this, methodName, {});
}

Routine RateUsManager::RequestReviews() {
  SetRateUsShown(true);
  // Flushed at once: the prompt must never come back, even if the process dies before the next save.
  Prefs::Save();
  _reviewManager = std::make_unique<ReviewManager>();
  Log::Info("RequestReview Sent");
  auto request = _reviewManager->RequestReviewFlow();
  auto requested = Wait::Until([request] { return request->IsDone; });
  co_await requested;
  // On an error the routine just ends; the four second DisableSelf begun in OnStarClick still
  // closes the panel.
  if (request->Error != ReviewErrorCode::NoError) {
    Log::Info("RequestReviewFlowError");
    co_return;
  }
  _playReviewInfo = request->result;
  auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
  auto launched = Wait::Until([launch] { return launch->IsDone; });
  co_await launched;
  _playReviewInfo = nullptr;
  if (launch->Error != ReviewErrorCode::NoError) {
    Log::Info("LaunchReviewFlowError");
  } else {
    DisableSelf();
  }
}

void RateUsManager::DisableSelf() {
  for (auto& call : OnFailedAction) call.Run();
  if (auto* p = localReviewPanel.get()) p->SetActive(false);
  StartRoutine(ShowThankYouPanel());
  for (auto& s : starsObjects)
    if (auto* star = s.get()) {
      star->SetActive(false);
      if (auto* parent = star->transform()->parent())
        if (auto* b = parent->gameObject()->GetComponent<Button>()) b->interactable = true;
    }
  thank = false;
  Time::SetTimeScale(1);
}

Routine RateUsManager::ShowThankYouPanel() {
  // Read before the wait, since DisableSelf clears the flag right after starting this routine.
  bool show = thank;
  if (show)
    if (auto* t = thankYouScreen.get()) t->SetActive(true);
  co_await Wait::Seconds(1);
  if (auto* t = thankYouScreen.get()) t->SetActive(false);
}

}  // namespace freeride
