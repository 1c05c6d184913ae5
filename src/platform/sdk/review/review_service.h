// The store's in-app review service: request a review flow, then launch it with the ticket. Each step is
// an operation that ends (on a later frame) with an error code. The simulator's outcome is the outside
// world's, so it survives a restart: `review ok|fail-request|fail-launch|silent` (silent never answers).
#pragma once

#include <memory>
#include <string>

namespace freeride {

enum class ReviewErrorCode { NoError, ErrorRequestingFlow, ErrorLaunchingFlow };

struct PlayReviewInfo {
  int id = 0;
};

struct ReviewOperation {
  bool IsDone = false;
  ReviewErrorCode Error = ReviewErrorCode::NoError;
  std::shared_ptr<PlayReviewInfo> result;  // the ticket of a successful request
};

enum class ReviewOutcome { Ok, FailRequest, FailLaunch, Silent };

class ReviewManager {
 public:
  // Trail "review request"; ends with a ticket, or "review error" and an error code.
  std::shared_ptr<ReviewOperation> RequestReviewFlow();
  // Trail "review launch"; ends without error, or "review error" and an error code.
  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const std::shared_ptr<PlayReviewInfo>& info);

  static void SetOutcome(ReviewOutcome outcome);
  static ReviewOutcome Outcome();
  static bool ParseOutcome(const std::string& text, ReviewOutcome& out);
};

}  // namespace freeride
