// What the AdMob format controllers share: the guarded hand-over of a paid event to the AdMob manager,
// and the AdShown flag of the mediation manager that every full-screen close sets.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/sdk/admob/admob_sdk.h"

namespace freeride {

class AdmobManagerWrapper;

void ReportAdValueError(const std::string& message);

// Runs `body` inside one guarded block: an error raised in it is logged as "AdValueError: " plus its
// message and sent as a design error event of severity Debug; it never escapes.
template <class F>
void GuardAdValue(F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    ReportAdValueError(e.what());
  } catch (...) {
    ReportAdValueError("unknown error");
  }
}

// The AdMob manager; throws when it is absent (inside GuardAdValue that is reported, not fatal).
AdmobManagerWrapper& RequireAdmobManager();

// A full-screen ad closed: the next app-open opportunity is consumed instead of shown.
void MarkAdShown();
// True (and the flag cleared) when a full-screen ad has just closed.
bool ConsumeAdShown();

// Destroys a controller's banner view (standard or medium rectangle), if it has one.
void DestroyBannerView(std::shared_ptr<admob::BannerView>& view);

}  // namespace freeride
