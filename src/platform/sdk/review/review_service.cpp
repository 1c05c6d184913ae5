/*
 * Simulates a store's review flow with operations that are returned at once and completed later by
 * a task posted to the main thread. The configured outcome is read while the call is being made,
 * so changing it afterwards does not alter an answer already posted.
 */
#include "platform/sdk/review/review_service.h"

#include <atomic>

#include "platform/engine/main_thread.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/trail.h"

namespace freeride {
namespace {
// The store's review service of the calling thread's outside world.
struct Store {
  std::atomic<ReviewOutcome> outcome{ReviewOutcome::Ok};
  std::atomic<int> nextTicket{1};
};
Store& TheStore() {
  return OutsideWorld::Current().Get<Store>();
}

// The service answers on a later frame, as a store round trip does; a silent one never does.
void Finish(const std::shared_ptr<ReviewOperation>& op, ReviewErrorCode error) {
  // Nothing is posted, so IsDone stays false and a waiting caller needs its own time limit.
  if (TheStore().outcome.load() == ReviewOutcome::Silent) return;
  // The task shares ownership, so the operation survives a caller that drops it.
  MainThread::Post([op, error] {
    if (error != ReviewErrorCode::NoError) Trail::Emit("review error");
    op->Error = error;
    op->IsDone = true;
  });
}
}  // namespace

std::shared_ptr<ReviewOperation> ReviewManager::RequestReviewFlow() {
  Trail::Emit("review request");
  auto op = std::make_shared<ReviewOperation>();
  bool fails = TheStore().outcome.load() == ReviewOutcome::FailRequest;
  // The ticket is attached before the operation is done, even under Silent, so callers must wait
  // for IsDone rather than test `result`.
  if (!fails) op->result = std::make_shared<PlayReviewInfo>(PlayReviewInfo{TheStore().nextTicket++});
  Finish(op, fails ? ReviewErrorCode::ErrorRequestingFlow : ReviewErrorCode::NoError);
  return op;
}

std::shared_ptr<ReviewOperation> ReviewManager::LaunchReviewFlow(
    const std::shared_ptr<PlayReviewInfo>& info) {
  Trail::Emit("review launch");
  auto op = std::make_shared<ReviewOperation>();
  // A missing ticket fails under any answering outcome; the id of a given one is not checked.
  bool fails = !info || TheStore().outcome.load() == ReviewOutcome::FailLaunch;
  Finish(op, fails ? ReviewErrorCode::ErrorLaunchingFlow : ReviewErrorCode::NoError);
  return op;
}

void ReviewManager::SetOutcome(ReviewOutcome outcome) {
  TheStore().outcome = outcome;
}
ReviewOutcome ReviewManager::Outcome() {
  return TheStore().outcome.load();
}

// `out` keeps its value when the text is unknown.
bool ReviewManager::ParseOutcome(const std::string& text, ReviewOutcome& out) {
  if (text == "ok")
    out = ReviewOutcome::Ok;
  else if (text == "fail-request")
    out = ReviewOutcome::FailRequest;
  else if (text == "fail-launch")
    out = ReviewOutcome::FailLaunch;
  else if (text == "silent")
    out = ReviewOutcome::Silent;
  else
    return false;
  return true;
}

}  // namespace freeride
